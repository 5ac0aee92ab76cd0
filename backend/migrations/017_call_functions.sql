-- What the softphone's server functions do in the database. The gateway checks the shape of each
-- request, then calls one of these as the caller (auth.uid()), or as the service for provider
-- events. A refusal is raised with its machine code as the hint:
--   42501 -> 403, P0002 -> 404, 55000 -> 409.
-- Call-log statuses only move forward: initiating -> ringing -> answered -> voicemail or an end.

create function internal.call_status_rank(status text) returns integer
language sql immutable
as $$
  select case status
           when 'initiating' then 0
           when 'ringing' then 1
           when 'answered' then 2
           when 'on_hold' then 2
           when 'transferring' then 2
           else 3
         end
$$;

-- The status a call ends in: answered calls complete; otherwise the provider's hang-up cause says
-- why, and a call that ended without one was cancelled.
create function internal.ended_status(cause text, answered boolean) returns text
language sql immutable
as $$
  select case
           when answered then 'completed'
           when cause = 'user_busy' then 'busy'
           when cause = 'call_rejected' then 'rejected'
           when cause = 'no_answer' then 'no_answer'
           when cause is null or cause in ('originator_cancel', 'normal_clearing') then 'canceled'
           else 'failed'
         end
$$;

create function internal.whole_seconds(from_at timestamptz, to_at timestamptz) returns integer
language sql immutable
as $$ select greatest(0, floor(extract(epoch from to_at - from_at)))::integer $$;

-- The signed-in caller's profile; deactivated or unknown users are refused.
create function internal.active_caller() returns public.profiles
language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare
  me public.profiles;
begin
  select * into me from public.profiles where id = auth.uid() and is_active;
  if not found then
    raise exception 'Your account is not active.' using errcode = '42501', hint = 'inactive';
  end if;
  return me;
end $$;

create function internal.own_number(user_id uuid) returns public.phone_numbers
language sql stable security definer set search_path = public, pg_temp
as $$
  select * from public.phone_numbers where assigned_user_id = user_id and status = 'active' limit 1
$$;

create function internal.default_caller_id() returns text
language sql stable security definer set search_path = public, pg_temp
as $$ select default_caller_id from public.telnyx_settings order by updated_at limit 1 $$;

create function internal.contact_json(contact_id uuid) returns jsonb
language sql stable security definer set search_path = public, pg_temp
as $$ select jsonb_build_object('id', c.id, 'full_name', c.full_name) from public.contacts c where c.id = contact_id $$;

-- What the caller's softphone registers with: credential, caller ID and whether calls reach them.
create function internal.softphone_line() returns jsonb
language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare
  me public.profiles := internal.active_caller();
  own public.phone_numbers := internal.own_number(me.id);
begin
  return jsonb_build_object(
    'credential_id', nullif(btrim(me.telnyx_credential_id), ''),
    'caller_id_name', coalesce(nullif(own.caller_id_name, ''), me.full_name, ''),
    'caller_id_number', coalesce(own.phone_number, internal.default_caller_id()),
    'can_receive_inbound', own.id is not null);
end $$;

create function internal.register_outbound_intent(p_client_call_id uuid, p_to text, p_from text) returns jsonb
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  me public.profiles := internal.active_caller();
  own text := (internal.own_number(me.id)).phone_number;
  shared text := internal.default_caller_id();
  v_line text;
  v_call public.call_logs;
begin
  select * into v_call from public.call_logs where client_call_id = p_client_call_id;
  if found and v_call.user_id is distinct from me.id then
    raise exception 'That call belongs to someone else.' using errcode = '42501', hint = 'forbidden';
  end if;
  if not found then
    if exists (select from public.dnc_list where phone_number = p_to) then
      raise exception 'That number is on the Do Not Call list.' using errcode = '42501', hint = 'dnc';
    end if;
    -- Calls go out only on the caller's own number or the shared line.
    v_line := case when p_from in (own, shared) then p_from else coalesce(own, shared) end;
    if v_line is null then
      raise exception 'No caller ID number is available for your calls. A super admin needs to assign one.'
        using errcode = '55000', hint = 'no_caller_id';
    end if;
    insert into public.call_logs (user_id, client_call_id, direction, from_number, to_number, status, contact_id)
    values (me.id, p_client_call_id, 'outbound', v_line, p_to, 'initiating', internal.contact_for_number(p_to))
    returning * into v_call;
  end if;
  return jsonb_build_object('call_log_id', v_call.id, 'from_number', v_call.from_number, 'to_number', v_call.to_number,
                            'contact', internal.contact_json(v_call.contact_id));
end $$;

create function internal.register_inbound_invite(p_call_id text, p_session_id text, p_call_control_id text,
                                                 p_leg_id text, p_from text, p_to text) returns jsonb
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  me public.profiles := internal.active_caller();
  v_call public.call_logs;
begin
  select * into v_call from public.call_logs
   where telnyx_call_control_id = p_call_control_id or telnyx_call_id = p_call_id
   order by telnyx_call_control_id is not distinct from p_call_control_id desc
   limit 1;
  if found then
    if v_call.user_id is distinct from me.id and v_call.user_id is not null then
      raise exception 'That call belongs to someone else.' using errcode = '42501', hint = 'forbidden';
    end if;
    update public.call_logs set
      user_id = me.id,
      telnyx_call_id = coalesce(telnyx_call_id, p_call_id),
      telnyx_session_id = coalesce(telnyx_session_id, p_session_id),
      telnyx_leg_id = coalesce(telnyx_leg_id, p_leg_id),
      telnyx_call_control_id = coalesce(telnyx_call_control_id, p_call_control_id),
      from_number = coalesce(from_number, nullif(p_from, '')),
      to_number = coalesce(to_number, nullif(p_to, '')),
      contact_id = coalesce(contact_id, internal.contact_for_number(coalesce(from_number, p_from)))
     where id = v_call.id
    returning * into v_call;
  else
    insert into public.call_logs (user_id, direction, from_number, to_number, status, contact_id, telnyx_call_id,
                                  telnyx_session_id, telnyx_leg_id, telnyx_call_control_id)
    values (me.id, 'inbound', nullif(p_from, ''), nullif(p_to, ''), 'ringing', internal.contact_for_number(p_from),
            p_call_id, p_session_id, p_leg_id, p_call_control_id)
    returning * into v_call;
  end if;
  return jsonb_build_object('call_log_id', v_call.id, 'from_number', coalesce(v_call.from_number, p_from, ''),
                            'contact', internal.contact_json(v_call.contact_id));
end $$;

-- The call a caller acts on: their own, or with p_admins_too anyone's for admins.
create function internal.call_for_action(p_call_log_id uuid, p_admins_too boolean) returns jsonb
language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare
  me public.profiles := internal.active_caller();
  v_call public.call_logs;
begin
  select * into v_call from public.call_logs where id = p_call_log_id;
  if not found then
    raise exception 'That call could not be found.' using errcode = 'P0002', hint = 'not_found';
  end if;
  if v_call.user_id is distinct from me.id and not (p_admins_too and me.role in ('super_admin', 'admin')) then
    raise exception 'You can only act on your own calls.' using errcode = '42501', hint = 'forbidden';
  end if;
  return jsonb_build_object('open', internal.call_status_rank(v_call.status) < 3,
                            'call_control_id', v_call.telnyx_call_control_id);
end $$;

create function internal.mark_voicemail(p_call_log_id uuid) returns void
language sql security definer set search_path = public, pg_temp
as $$
  update public.call_logs set status = 'voicemail'
   where id = p_call_log_id and internal.call_status_rank(status) < 3
$$;

-- Closes a live call once: ended now, answered when it was (the row's own answer time wins over
-- the client's), and an end status from the answer or the provider's cause. An admin ending
-- someone else's call leaves an audit entry.
create function internal.close_call_log(p_call_log_id uuid, p_answered_at timestamptz) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_call public.call_logs;
  v_answered timestamptz;
begin
  select * into v_call from public.call_logs
   where id = p_call_log_id and internal.call_status_rank(status) < 3 for update;
  if not found then
    return;
  end if;
  v_answered := coalesce(v_call.answered_at,
                         case when p_answered_at is not null then least(greatest(p_answered_at, v_call.started_at), now()) end);
  update public.call_logs set
    answered_at = v_answered,
    ended_at = now(),
    duration_seconds = internal.whole_seconds(started_at, now()),
    talk_time_seconds = coalesce(internal.whole_seconds(v_answered, now()), 0),
    status = internal.ended_status(hangup_cause, v_answered is not null)
   where id = v_call.id;
  if v_call.user_id is distinct from auth.uid() then
    perform internal.write_audit('force_hangup', 'call_log', v_call.id::text,
                                 jsonb_build_object('status', v_call.status), null);
  end if;
end $$;

-- One provider call event, already checked by the gateway: text values or absent, timestamps in
-- ISO 8601, "client_call_id" a UUID. Matches the call by the client's id, else the call-control id;
-- an inbound call the provider announces becomes a row for the holder of the number it came in on.
create function internal.apply_call_event(p_event jsonb) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  kind text := p_event ->> 'event_type';
  control_id text := nullif(p_event ->> 'call_control_id', '');
  client_id uuid := (p_event ->> 'client_call_id')::uuid;
  v_at timestamptz := coalesce((p_event ->> 'occurred_at')::timestamptz, now());
  v_ended timestamptz := coalesce((p_event ->> 'end_time')::timestamptz, v_at);
  cause text := p_event ->> 'hangup_cause';
  v_line public.phone_numbers;
  v_call public.call_logs;
begin
  if client_id is not null then
    select * into v_call from public.call_logs where client_call_id = client_id;
  end if;
  if v_call.id is null and control_id is not null then
    select * into v_call from public.call_logs where telnyx_call_control_id = control_id;
  end if;
  if v_call.id is null then
    if kind = 'call.initiated' and p_event ->> 'direction' = 'incoming' and control_id is not null then
      select * into v_line from public.phone_numbers where phone_number = p_event ->> 'to' and status = 'active';
      if found then
        insert into public.call_logs (user_id, direction, from_number, to_number, status, started_at, contact_id,
                                      telnyx_call_control_id, telnyx_session_id, telnyx_leg_id)
        values (v_line.assigned_user_id, 'inbound', p_event ->> 'from', v_line.phone_number, 'ringing',
                coalesce((p_event ->> 'start_time')::timestamptz, v_at), internal.contact_for_number(p_event ->> 'from'),
                control_id, p_event ->> 'call_session_id', p_event ->> 'call_leg_id');
      end if;
    end if;
    return;
  end if;

  -- An outbound call learns its provider ids from its first event.
  update public.call_logs set
    telnyx_call_control_id = coalesce(telnyx_call_control_id, control_id),
    telnyx_session_id = coalesce(telnyx_session_id, p_event ->> 'call_session_id'),
    telnyx_leg_id = coalesce(telnyx_leg_id, p_event ->> 'call_leg_id')
   where id = v_call.id and telnyx_call_control_id is null
     and not exists (select from public.call_logs other where other.telnyx_call_control_id = control_id);

  case kind
    when 'call.ringing' then
      update public.call_logs set status = 'ringing'
       where id = v_call.id and internal.call_status_rank(status) < 1;
    when 'call.answered' then
      update public.call_logs set status = 'answered', answered_at = coalesce(answered_at, v_at)
       where id = v_call.id and internal.call_status_rank(status) < 2;
    when 'call.voicemail' then
      update public.call_logs set status = 'voicemail'
       where id = v_call.id and internal.call_status_rank(status) < 3;
    when 'call.hangup' then
      update public.call_logs set
        status = case when internal.call_status_rank(status) < 3
                      then internal.ended_status(cause, answered_at is not null) else status end,
        ended_at = coalesce(ended_at, v_ended),
        duration_seconds = coalesce(duration_seconds, internal.whole_seconds(started_at, v_ended)),
        talk_time_seconds = coalesce(talk_time_seconds,
                                     case when answered_at is null then 0 else internal.whole_seconds(answered_at, v_ended) end),
        hangup_cause = coalesce(hangup_cause, cause)
       where id = v_call.id
         and (internal.call_status_rank(status) < 3 or ended_at is null or (hangup_cause is null and cause is not null));
    else
      null;
  end case;
end $$;

revoke all on function internal.active_caller(), internal.own_number(uuid), internal.default_caller_id(),
  internal.contact_json(uuid), internal.softphone_line(), internal.register_outbound_intent(uuid, text, text),
  internal.register_inbound_invite(text, text, text, text, text, text), internal.call_for_action(uuid, boolean),
  internal.mark_voicemail(uuid), internal.close_call_log(uuid, timestamptz), internal.apply_call_event(jsonb)
  from public, anon;
grant execute on function internal.active_caller(), internal.own_number(uuid), internal.default_caller_id(),
  internal.contact_json(uuid), internal.softphone_line(), internal.register_outbound_intent(uuid, text, text),
  internal.register_inbound_invite(text, text, text, text, text, text), internal.call_for_action(uuid, boolean),
  internal.mark_voicemail(uuid), internal.close_call_log(uuid, timestamptz), internal.call_status_rank(text),
  internal.ended_status(text, boolean), internal.whole_seconds(timestamptz, timestamptz)
  to authenticated, service_role;
grant execute on function internal.apply_call_event(jsonb) to service_role;
