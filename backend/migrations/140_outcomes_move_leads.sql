-- A call's outcome moves the caller's leads of the person called, as the outcome says: each outcome
-- names the lead status it leads to (call_dispositions.lead_status), and save_call_disposition, the one
-- writer of outcomes, applies it. Without a status of its own an outcome counts the lead as called, or
-- as not answered when nobody answered; a callback time makes it a callback due then; a "do not call"
-- outcome marks it do-not-call. A callback time left from before is met by this call, so it goes
-- unless the outcome sets a new one. Booked and do-not-call leads are settled and keep their status
-- (only a do-not-call outcome moves a booked one).

alter table public.call_dispositions
  add column lead_status text constraint call_dispositions_lead_status_check
    check (lead_status in ('called', 'no_answer', 'voicemail', 'callback', 'dnc'));

update public.call_dispositions set lead_status = m.status
  from (values ('Interested', 'called'), ('Callback Requested', 'callback'), ('Left Voicemail', 'voicemail'),
               ('Not Interested', 'called'), ('Wrong Number', 'called'), ('Do Not Call', 'dnc')) as m (label, status)
 where call_dispositions.label = m.label and call_dispositions.lead_status is null;

-- The lead status an outcome leads to.
create function internal.lead_status_for_outcome(p_label text, p_mapped text, p_answered boolean, p_callback_at timestamptz)
returns text
language sql immutable
as $$
  select case
           when lower(p_label) like '%do not call%' or p_mapped = 'dnc' then 'dnc'
           when p_callback_at is not null then 'callback'
           when p_mapped is not null then p_mapped
           when p_answered then 'called'
           else 'no_answer'
         end
$$;

-- Moves the leads that the call's agent holds for the person called: found by the call's contact, or,
-- for a call that names none, by the number called.
create function internal.apply_outcome_to_leads(p_log public.call_logs, p_label text, p_callback_at timestamptz)
returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_status text;
  v_other text := case when p_log.direction = 'inbound' then p_log.from_number else p_log.to_number end;
begin
  select internal.lead_status_for_outcome(p_label, d.lead_status, p_log.answered_at is not null, p_callback_at)
    into v_status
    from public.call_dispositions d where d.label = p_label;
  update public.leads l
     set call_status = x.status,
         callback_at = case when x.status = 'callback' then p_callback_at end
    from (select held.id,
                 case
                   when held.call_status = 'dnc' then 'dnc'
                   when held.call_status = 'booked' and v_status <> 'dnc' then 'booked'
                   else v_status
                 end as status
            from public.leads held
            join public.contacts c on c.id = held.contact_id
           where held.assigned_agent_id = coalesce(p_log.user_id, auth.uid())
             and (c.id = p_log.contact_id
                  or (p_log.contact_id is null and coalesce(v_other, '') <> ''
                      and v_other in (c.phone_primary_e164, c.phone_mobile_e164, c.phone_alt_e164)))) x
   where l.id = x.id;
end $$;
revoke all on function internal.apply_outcome_to_leads(public.call_logs, text, timestamptz) from public, anon, authenticated;

create or replace function public.save_call_disposition(p_call_log_id uuid, p_disposition text, p_notes text,
                                                        p_callback_at timestamptz, p_contact_status text)
returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_log public.call_logs;
  v_label text;
  v_other text;
begin
  if auth.uid() is null or internal.app_role() is null then
    raise exception 'Not signed in.' using errcode = '42501', hint = 'forbidden';
  end if;
  select * into v_log from public.call_logs where id = p_call_log_id;
  if not found then
    raise exception 'That record no longer exists.' using errcode = 'P0002', hint = 'not_found';
  end if;
  if v_log.user_id is distinct from auth.uid() and not internal.is_admin() then
    raise exception 'You can only record outcomes of your own calls.' using errcode = '42501', hint = 'forbidden';
  end if;
  select d.label into v_label from public.call_dispositions d where d.label = p_disposition and d.is_active;
  if not found then
    raise exception 'That outcome is not available.' using errcode = '23514', hint = 'invalid';
  end if;
  if p_contact_status is not null and p_contact_status not in ('new', 'active', 'dnc', 'archived') then
    raise exception 'That contact status is not allowed.' using errcode = '23514', hint = 'invalid';
  end if;

  update public.call_logs set disposition = v_label, notes = p_notes where id = v_log.id;
  delete from public.callbacks where call_log_id = v_log.id and status = 'pending';
  if p_callback_at is not null then
    insert into public.callbacks (call_log_id, contact_id, user_id, scheduled_for, notes)
    values (v_log.id, v_log.contact_id, coalesce(v_log.user_id, auth.uid()), p_callback_at, p_notes);
  end if;
  if p_contact_status is not null and v_log.contact_id is not null then
    update public.contacts set status = p_contact_status where id = v_log.contact_id;
  end if;
  perform internal.apply_outcome_to_leads(v_log, v_label, p_callback_at);

  if lower(v_label) like '%do not call%' then
    v_other := case when v_log.direction = 'inbound' then v_log.from_number else v_log.to_number end;
    if coalesce(v_other, '') <> '' then
      insert into public.dnc_list (phone_number, reason, source, added_by)
      values (v_other, 'Call outcome: ' || v_label, 'disposition', auth.uid())
      on conflict (phone_number) do nothing;
    end if;
    update public.contacts set status = 'dnc', is_dnc = true
     where id = v_log.contact_id
        or (coalesce(v_other, '') <> '' and v_other in (phone_primary_e164, phone_mobile_e164, phone_alt_e164));
  end if;
end $$;
