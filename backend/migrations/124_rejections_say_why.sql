-- A rejected payment says why: the member reads the reviewer's reason with the payment, so that they
-- know what to send again. A rejection without one is refused.
create or replace function internal.review_member_payment(p_submission uuid, p_approve boolean, p_note text) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  submission public.bill_payment_submissions;
  outcome text := case when p_approve then 'approved' else 'rejected' end;
begin
  if not internal.is_super_admin() then
    raise exception 'Only super admins can review payments.' using errcode = '42501', hint = 'forbidden';
  end if;
  if not p_approve and btrim(coalesce(p_note, '')) = '' then
    raise exception 'Give the reason for rejecting the payment.' using errcode = '22023', hint = 'reason_required';
  end if;
  select * into submission from public.bill_payment_submissions where id = p_submission for update;
  if not found then
    raise exception 'That payment was not found.' using errcode = 'P0002', hint = 'payment_not_found';
  end if;
  if submission.status not in ('submitted', 'under_review') then
    raise exception 'That payment has already been reviewed.' using errcode = '55000', hint = 'already_reviewed';
  end if;
  update public.bill_payment_submissions
     set status = outcome, note = nullif(btrim(coalesce(p_note, '')), ''), reviewed_by = auth.uid(), reviewed_at = now()
   where id = p_submission;
  update public.member_bills set status = case when p_approve then 'paid' else 'rejected' end
   where id = submission.bill_id;
end $$;
