-- The stage workflow of a booking. Supervisors move bookings between stages; the owner asks for an
-- edit of a booking being worked and resubmits a returned or flagged one. Each move leaves a history
-- row with its note, its author and its time.

-- The booking, locked for the move, or an error when it does not exist (or the caller may not see it).
create function internal.booking_for_move(p_booking_id uuid) returns public.bookings
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_booking public.bookings;
begin
  select * into v_booking from public.bookings where id = p_booking_id for update;
  if not found then
    raise exception 'That record no longer exists.' using errcode = 'P0002';
  end if;
  return v_booking;
end $$;
revoke all on function internal.booking_for_move(uuid) from public;

-- Moves a booking to a stage. "returned" keeps the note for the agent and "rejected" the reason, and
-- both need one; "confirmed" stamps who confirmed and when and makes both channels unsent again.
-- Leaving a stage clears what that stage kept. Any stage may be left, "confirmed" included.
create function public.set_booking_status(p_booking_id uuid, p_status text, p_note text default null) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_booking public.bookings;
  v_note text := nullif(btrim(coalesce(p_note, '')), '');
begin
  if not internal.is_admin() then
    raise exception 'Only supervisors can move a booking to another stage.' using errcode = '42501';
  end if;
  if p_status is null
     or p_status not in ('pending', 'calling', 'voice_mail', 'hangup', 'confirmed', 'rejected', 'returned') then
    raise exception 'That stage does not exist.' using errcode = '22023';
  end if;
  if p_status in ('returned', 'rejected') and v_note is null then
    raise exception 'That move needs a note.' using errcode = '22023';
  end if;
  v_booking := internal.booking_for_move(p_booking_id);
  update public.bookings
     set booking_status = p_status,
         return_note = case when p_status = 'returned' then v_note end,
         rejection_reason = case when p_status = 'rejected' then v_note end,
         confirmed_by = case when p_status = 'confirmed' then auth.uid() end,
         confirmed_at = case when p_status = 'confirmed' then now() end,
         email_status = case when p_status = 'confirmed' then 'not_sent' else email_status end,
         sms_status = case when p_status = 'confirmed' then 'not_sent' else sms_status end
   where id = p_booking_id;
  perform internal.log_booking_move(p_booking_id, v_booking.booking_status, p_status, v_note);
end $$;
grant execute on function public.set_booking_status(uuid, text, text) to authenticated;

-- The owner asks to change a booking that is being called. No step grants the request, so it unlocks
-- the booking at once; the stage stays.
create function public.request_booking_edit(p_booking_id uuid, p_note text) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_booking public.bookings;
  v_note text := nullif(btrim(coalesce(p_note, '')), '');
begin
  v_booking := internal.booking_for_move(p_booking_id);
  if v_booking.agent_id is distinct from auth.uid() or internal.app_role() is null then
    raise exception 'Only the booking''s agent can request an edit.' using errcode = '42501';
  end if;
  if v_booking.booking_status not in ('calling', 'voice_mail', 'hangup') then
    raise exception 'Only bookings being called (Calling, Voice Mail or Hangup) take an edit request.' using errcode = '42501';
  end if;
  if v_booking.edit_requested then
    raise exception 'This booking already has an edit request.' using errcode = '42501';
  end if;
  if v_note is null then
    raise exception 'That request needs a note.' using errcode = '22023';
  end if;
  update public.bookings set edit_requested = true where id = p_booking_id;
  perform internal.log_booking_move(p_booking_id, v_booking.booking_status, v_booking.booking_status, v_note);
end $$;
grant execute on function public.request_booking_edit(uuid, text) to authenticated;

-- The owner sends a returned or flagged booking back to the queue after fixing it.
create function public.resubmit_booking(p_booking_id uuid) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_booking public.bookings;
begin
  v_booking := internal.booking_for_move(p_booking_id);
  if v_booking.agent_id is distinct from auth.uid() or internal.app_role() is null then
    raise exception 'Only the booking''s agent can resubmit it.' using errcode = '42501';
  end if;
  if v_booking.booking_status <> 'returned' and not v_booking.edit_requested then
    raise exception 'Only a returned booking or one with an edit request can be resubmitted.' using errcode = '42501';
  end if;
  update public.bookings
     set booking_status = 'pending', edit_requested = false, return_note = null, submitted_at = now(),
         rejection_reason = null, confirmed_by = null, confirmed_at = null
   where id = p_booking_id;
  perform internal.log_booking_move(p_booking_id, v_booking.booking_status, 'pending', 'Resubmitted');
end $$;
grant execute on function public.resubmit_booking(uuid) to authenticated;
