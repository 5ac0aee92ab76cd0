-- Membership: plans, members' subscriptions and monthly bills, the payments members submit for review
-- with a proof in the bucket "payment-proofs", the account members pay to, and members' private leads.
-- Members read their own rows; plans and payment settings are read by every signed-in user; super
-- admins read and write everything. Payment submissions are written only by the gateway's functions,
-- through the two procedures at the end, each in one transaction.

create table public.subscription_plans (
  id          uuid primary key default gen_random_uuid(),
  name        text not null check (btrim(name) <> ''),
  price       numeric(12,2) check (price >= 0),
  description text,
  features    jsonb not null default '[]',
  is_active   boolean not null default true,
  created_at  timestamptz not null default now()
);

create table public.member_subscriptions (
  id                 uuid primary key default gen_random_uuid(),
  member_id          uuid not null constraint member_subscriptions_member_id_fkey
                     references public.profiles (id) on delete cascade,
  plan_id            uuid constraint member_subscriptions_plan_id_fkey
                     references public.subscription_plans (id) on delete set null,
  status             text not null default 'active'
                     check (status in ('active', 'payment_due', 'suspended', 'cancelled')),
  price              numeric(12,2) check (price >= 0),
  current_period_end timestamptz,
  next_billing_date  timestamptz,
  created_at         timestamptz not null default now()
);
create index member_subscriptions_member_idx on public.member_subscriptions (member_id, created_at desc);

create table public.member_bills (
  id              uuid primary key default gen_random_uuid(),
  bill_number     text not null constraint member_bills_bill_number_key unique,
  member_id       uuid not null constraint member_bills_member_id_fkey
                  references public.profiles (id) on delete cascade,
  plan_id         uuid constraint member_bills_plan_id_fkey
                  references public.subscription_plans (id) on delete set null,
  subscription_id uuid constraint member_bills_subscription_id_fkey
                  references public.member_subscriptions (id) on delete set null,
  amount          numeric(12,2) not null check (amount >= 0),
  due_date        date,
  status          text not null default 'unpaid'
                  check (status in ('unpaid', 'overdue', 'rejected', 'paid', 'cancelled')),
  created_at      timestamptz not null default now()
);
create index member_bills_member_idx on public.member_bills (member_id, created_at desc);

-- The reviewer is kept without a foreign key so that "profiles" embeds the member unambiguously.
create table public.bill_payment_submissions (
  id               uuid primary key default gen_random_uuid(),
  bill_id          uuid not null constraint bill_payment_submissions_bill_id_fkey
                   references public.member_bills (id) on delete cascade,
  member_id        uuid not null constraint bill_payment_submissions_member_id_fkey
                   references public.profiles (id) on delete cascade,
  amount           numeric(12,2) not null check (amount >= 0),
  reference_number text not null check (btrim(reference_number) <> ''),
  proof_path       text not null,
  status           text not null default 'submitted'
                   check (status in ('submitted', 'under_review', 'approved', 'rejected')),
  note             text,
  submitted_at     timestamptz not null default now(),
  reviewed_by      uuid,
  reviewed_at      timestamptz
);
create unique index bill_payment_submissions_awaiting_key on public.bill_payment_submissions (bill_id)
  where status in ('submitted', 'under_review');
create index bill_payment_submissions_submitted_idx on public.bill_payment_submissions (submitted_at desc);

create table public.payment_settings (
  id             uuid primary key default gen_random_uuid(),
  payment_method text not null constraint payment_settings_payment_method_key unique,
  display_name   text,
  account_name   text,
  account_number text,
  instructions   text,
  is_active      boolean not null default true,
  uploaded_by    uuid constraint payment_settings_uploaded_by_fkey references public.profiles (id) on delete set null,
  updated_at     timestamptz not null default now()
);

alter table public.subscription_plans enable row level security;
alter table public.member_subscriptions enable row level security;
alter table public.member_bills enable row level security;
alter table public.bill_payment_submissions enable row level security;
alter table public.payment_settings enable row level security;
revoke all on public.subscription_plans, public.member_subscriptions, public.member_bills,
  public.bill_payment_submissions, public.payment_settings from anon, authenticated;
grant select, insert, update, delete on public.subscription_plans, public.member_subscriptions,
  public.member_bills, public.payment_settings to authenticated;
grant select on public.bill_payment_submissions to authenticated;

create policy subscription_plans_read on public.subscription_plans for select to authenticated using (true);
create policy subscription_plans_write on public.subscription_plans for all to authenticated
  using ((select internal.is_super_admin())) with check ((select internal.is_super_admin()));
create policy payment_settings_read on public.payment_settings for select to authenticated using (true);
create policy payment_settings_write on public.payment_settings for all to authenticated
  using ((select internal.is_super_admin())) with check ((select internal.is_super_admin()));

create policy member_subscriptions_read on public.member_subscriptions for select to authenticated
  using (member_id = (select auth.uid()) or (select internal.is_super_admin()));
create policy member_subscriptions_write on public.member_subscriptions for all to authenticated
  using ((select internal.is_super_admin())) with check ((select internal.is_super_admin()));
create policy member_bills_read on public.member_bills for select to authenticated
  using (member_id = (select auth.uid()) or (select internal.is_super_admin()));
create policy member_bills_write on public.member_bills for all to authenticated
  using ((select internal.is_super_admin())) with check ((select internal.is_super_admin()));
create policy bill_payment_submissions_read on public.bill_payment_submissions for select to authenticated
  using (member_id = (select auth.uid()) or (select internal.is_super_admin()));

-- Private leads: a member's contact and lead carry the member's id and are seen and changed only by
-- that member and super admins. The restrictive policies hide them from the staff's own policies.
alter table public.contacts add column member_id uuid constraint contacts_member_id_fkey
  references public.profiles (id) on delete cascade;
alter table public.leads add column member_id uuid constraint leads_member_id_fkey
  references public.profiles (id) on delete cascade;
create index contacts_member_idx on public.contacts (member_id) where member_id is not null;
create index leads_member_idx on public.leads (member_id, created_at desc) where member_id is not null;

create policy contacts_private on public.contacts as restrictive for all to authenticated
  using (member_id is null or member_id = (select auth.uid()) or (select internal.is_super_admin()))
  with check (member_id is null or member_id = (select auth.uid()) or (select internal.is_super_admin()));
create policy contacts_member_read on public.contacts for select to authenticated
  using (member_id = (select auth.uid()));
create policy leads_private on public.leads as restrictive for all to authenticated
  using (member_id is null or member_id = (select auth.uid()) or (select internal.is_super_admin()))
  with check (member_id is null or member_id = (select auth.uid()) or (select internal.is_super_admin()));
create policy leads_member_read on public.leads for select to authenticated
  using (member_id = (select auth.uid()));
create policy leads_member_delete on public.leads for delete to authenticated
  using (member_id = (select auth.uid()));

create function public.create_private_member_lead(p_full_name text, p_phone text, p_email text, p_notes text)
returns uuid
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  me uuid := auth.uid();
  contact uuid;
  lead uuid;
begin
  if me is null or coalesce(internal.app_role(), '') <> 'member' then
    raise exception 'Only members keep private leads.' using errcode = '42501';
  end if;
  if btrim(coalesce(p_full_name, '')) = '' then
    raise exception 'Enter the lead''s name.' using errcode = '22023';
  end if;
  if btrim(coalesce(p_phone, '')) = '' then
    raise exception 'Enter the lead''s phone number.' using errcode = '22023';
  end if;
  begin
    insert into public.contacts (full_name, phone_primary, email, member_id)
    values (btrim(p_full_name), btrim(p_phone), nullif(btrim(coalesce(p_email, '')), ''), me)
    returning id into contact;
  exception when unique_violation then
    raise exception 'That phone number is already in use.' using errcode = '23505';
  end;
  insert into public.leads (contact_id, member_id, notes) values (contact, me, p_notes) returning id into lead;
  return lead;
end $$;
revoke all on function public.create_private_member_lead(text, text, text, text) from public, anon;
grant execute on function public.create_private_member_lead(text, text, text, text) to authenticated;

-- Proofs: "<member id>/<bill id>/<digits>.<image extension>" under one of the member's own bills. A
-- member adds and removes their own proofs and never replaces one; super admins read and remove any.
insert into storage.buckets (id, public, file_size_limit) values ('payment-proofs', false, 10485760);
insert into storage.bucket_rules (bucket_id, operation, roles, scope) values
  ('payment-proofs', 'read', '{member}', 'own_folder'),
  ('payment-proofs', 'write', '{member}', 'own_folder'),
  ('payment-proofs', 'delete', '{member}', 'own_folder'),
  ('payment-proofs', 'read', '{super_admin}', 'any'),
  ('payment-proofs', 'delete', '{super_admin}', 'any');

create function internal.member_proof_path_allowed(object_name text) returns boolean
language sql stable security definer set search_path = public, pg_temp
as $$
  select coalesce(
    object_name ~* ('^' || auth.uid()::text || '/[0-9a-f-]{36}/[0-9]+\.(jpg|jpeg|png|webp|gif|heic)$')
    and exists (select 1 from public.member_bills b
                 where b.member_id = auth.uid() and b.id::text = split_part(object_name, '/', 2)),
    false)
$$;
grant execute on function internal.member_proof_path_allowed(text) to authenticated, service_role;

create policy payment_proofs_insert_shape on storage.objects as restrictive for insert to authenticated
  with check (bucket_id <> 'payment-proofs' or internal.member_proof_path_allowed(name));
create policy payment_proofs_no_update on storage.objects as restrictive for update to authenticated
  using (bucket_id <> 'payment-proofs');
create policy payment_proofs_delete_shape on storage.objects as restrictive for delete to authenticated
  using (bucket_id <> 'payment-proofs' or (select internal.is_super_admin())
         or internal.member_proof_path_allowed(name));

-- Records the calling member's payment of their own payable bill, for the bill's own amount, with a
-- proof stored under that bill's folder. Refusals carry a hint, the machine code the gateway answers.
create function internal.submit_member_payment(p_bill uuid, p_amount numeric, p_reference text, p_proof_path text)
returns uuid
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  me uuid := auth.uid();
  bill public.member_bills;
  submission uuid;
begin
  select * into bill from public.member_bills where id = p_bill and member_id = me for update;
  if me is null or not found then
    raise exception 'That bill was not found.' using errcode = 'P0002', hint = 'bill_not_found';
  end if;
  if bill.status not in ('unpaid', 'overdue', 'rejected') then
    raise exception 'That bill cannot be paid.' using errcode = '55000', hint = 'bill_not_payable';
  end if;
  if p_amount is distinct from bill.amount then
    raise exception 'The amount does not match the bill.' using errcode = '22023', hint = 'amount_mismatch';
  end if;
  if btrim(coalesce(p_reference, '')) = '' then
    raise exception 'Enter the reference number.' using errcode = '22023', hint = 'reference_required';
  end if;
  if coalesce(p_proof_path, '') !~* ('^' || me::text || '/' || p_bill::text || '/[0-9]+\.(jpg|jpeg|png|webp|gif|heic)$')
     or not exists (select 1 from storage.objects where bucket_id = 'payment-proofs' and name = p_proof_path) then
    raise exception 'Upload a picture of the payment first.' using errcode = '22023', hint = 'proof_required';
  end if;
  if exists (select 1 from public.bill_payment_submissions
              where bill_id = p_bill and status in ('submitted', 'under_review')) then
    raise exception 'That bill already has a payment awaiting review.' using errcode = '55000', hint = 'awaiting_review';
  end if;
  insert into public.bill_payment_submissions (bill_id, member_id, amount, reference_number, proof_path)
  values (p_bill, me, bill.amount, btrim(p_reference), p_proof_path)
  returning id into submission;
  return submission;
end $$;

-- A super admin approves (submission and bill paid) or rejects (both rejected; the bill is payable
-- again) a payment awaiting review.
create function internal.review_member_payment(p_submission uuid, p_approve boolean, p_note text) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  submission public.bill_payment_submissions;
  outcome text := case when p_approve then 'approved' else 'rejected' end;
begin
  if not internal.is_super_admin() then
    raise exception 'Only super admins can review payments.' using errcode = '42501', hint = 'forbidden';
  end if;
  select * into submission from public.bill_payment_submissions where id = p_submission for update;
  if not found then
    raise exception 'That payment was not found.' using errcode = 'P0002', hint = 'payment_not_found';
  end if;
  if submission.status not in ('submitted', 'under_review') then
    raise exception 'That payment has already been reviewed.' using errcode = '55000', hint = 'already_reviewed';
  end if;
  update public.bill_payment_submissions
     set status = outcome, note = p_note, reviewed_by = auth.uid(), reviewed_at = now()
   where id = p_submission;
  update public.member_bills set status = case when p_approve then 'paid' else 'rejected' end
   where id = submission.bill_id;
end $$;
revoke all on function internal.submit_member_payment(uuid, numeric, text, text),
  internal.review_member_payment(uuid, boolean, text) from public;
grant execute on function internal.submit_member_payment(uuid, numeric, text, text),
  internal.review_member_payment(uuid, boolean, text) to authenticated;
