-- What a softphone may claim about its calls is bounded by what the server knows:
--  * An inbound call is registered only by a user who holds a softphone credential, and only for a
--    number that rings them: the line their softphone answers on (their own number, else the shared
--    line) or a number whose routing reaches them (to them, or to a ring group they are in). A row the
--    provider's event made without a holder is taken on the same terms, while it is still live.
--  * The provider's signed events have the last word on a call's numbers and on when it was answered and
--    ended: they replace what a softphone reported, also when the softphone closed the call first. A
--    softphone's own answer time stays within the call's start and its close (close_call_log).

-- The first answer and end times the provider reported for a call.
create table internal.call_provider_times (
  call_log_id uuid primary key references public.call_logs (id) on delete cascade,
  answered_at timestamptz,
  ended_at    timestamptz
);

-- The number a user's softphone answers on: their own active number, else the shared line.
create function internal.softphone_number(p_user_id uuid) returns text
language sql stable security definer set search_path = public, pg_temp
as $$ select coalesce((internal.own_number(p_user_id)).phone_number, internal.default_caller_id()) $$;

-- Whether a call to `p_number` may ring the user: their softphone's number, or an active number routed
-- to them (in or out of hours) directly or through a ring group they belong to.
create function internal.number_rings_user(p_number text, p_user_id uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp
as $$
  select p_number = internal.softphone_number(p_user_id)
      or exists (
           select from public.phone_numbers n
            cross join lateral (values (n.routing_type, n.routing_target),
                                       (n.after_hours_routing, n.after_hours_target)) as r(kind, target)
            where n.phone_number = p_number and n.status = 'active'
              and ((r.kind = 'user' and r.target = p_user_id)
                   or (r.kind = 'ring_group'
                       and exists (select from public.ring_group_members m
                                    where m.ring_group_id = r.target and m.user_id = p_user_id))))
$$;

create or replace function internal.register_inbound_invite(p_call_id text, p_session_id text, p_call_control_id text,
                                                            p_leg_id text, p_from text, p_to text) returns jsonb
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  me public.profiles := internal.active_caller();
  v_to text := coalesce(nullif(p_to, ''), internal.softphone_number(me.id));
  v_call public.call_logs;
begin
  if nullif(btrim(me.telnyx_credential_id), '') is null then
    raise exception 'You have no softphone credential, so no call can ring for you.'
      using errcode = '42501', hint = 'no_credential';
  end if;
  select * into v_call from public.call_logs
   where telnyx_call_control_id = p_call_control_id or telnyx_call_id = p_call_id
   order by telnyx_call_control_id is not distinct from p_call_control_id desc
   limit 1;
  if found then
    if v_call.user_id is distinct from me.id
       and (v_call.user_id is not null or v_call.direction <> 'inbound'
            or internal.call_status_rank(v_call.status) >= 3
            or not coalesce(internal.number_rings_user(v_call.to_number, me.id), false)) then
      raise exception 'That call belongs to someone else.' using errcode = '42501', hint = 'forbidden';
    end if;
    update public.call_logs set
      user_id = me.id,
      telnyx_call_id = coalesce(telnyx_call_id, p_call_id),
      telnyx_session_id = coalesce(telnyx_session_id, p_session_id),
      telnyx_leg_id = coalesce(telnyx_leg_id, p_leg_id),
      telnyx_call_control_id = coalesce(telnyx_call_control_id, p_call_control_id),
      from_number = coalesce(from_number, nullif(p_from, '')),
      to_number = coalesce(to_number, v_to),
      contact_id = coalesce(contact_id, internal.contact_for_number(coalesce(from_number, p_from)))
     where id = v_call.id
    returning * into v_call;
  else
    if not coalesce(internal.number_rings_user(v_to, me.id), false) then
      raise exception 'That number does not ring your softphone.' using errcode = '42501', hint = 'not_your_line';
    end if;
    insert into public.call_logs (user_id, direction, from_number, to_number, status, contact_id, telnyx_call_id,
                                  telnyx_session_id, telnyx_leg_id, telnyx_call_control_id)
    values (me.id, 'inbound', nullif(p_from, ''), v_to, 'ringing', internal.contact_for_number(p_from),
            p_call_id, p_session_id, p_leg_id, p_call_control_id)
    returning * into v_call;
  end if;
  return jsonb_build_object('call_log_id', v_call.id, 'from_number', coalesce(v_call.from_number, p_from, ''),
                            'contact', internal.contact_json(v_call.contact_id));
end $$;

-- As before, and: the provider's first answer and end times win over a softphone's (a call the softphone
-- closed is put right, its lengths and its answered status with it), and an inbound call takes the
-- caller's and the called number from the provider's event.
create or replace function internal.apply_call_event(p_event jsonb) returns void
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
  v_from text;
  v_to text;
  v_time timestamptz;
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

  -- The numbers of an inbound call as the provider saw them, over those its softphone registered.
  if v_call.direction = 'inbound' and p_event ->> 'direction' = 'incoming' then
    v_from := coalesce(p_event ->> 'from', v_call.from_number);
    select n.phone_number into v_to from public.phone_numbers n where n.phone_number = p_event ->> 'to';
    v_to := coalesce(v_to, v_call.to_number);
    if v_from is distinct from v_call.from_number or v_to is distinct from v_call.to_number then
      update public.call_logs set
        from_number = v_from,
        to_number = v_to,
        contact_id = case when v_from is distinct from v_call.from_number
                          then internal.contact_for_number(v_from) else contact_id end
       where id = v_call.id;
    end if;
  end if;

  case kind
    when 'call.ringing' then
      update public.call_logs set status = 'ringing'
       where id = v_call.id and internal.call_status_rank(status) < 1;
    when 'call.answered' then
      insert into internal.call_provider_times as t (call_log_id, answered_at) values (v_call.id, v_at)
      on conflict (call_log_id) do update set answered_at = coalesce(t.answered_at, excluded.answered_at)
      returning t.answered_at into v_time;
      -- A call sent to voicemail was not answered by anyone here.
      update public.call_logs set
        status = case when internal.call_status_rank(status) < 2 then 'answered'
                      when ended_at is not null then internal.ended_status(hangup_cause, true)
                      else status end,
        answered_at = v_time,
        talk_time_seconds = case when ended_at is null then talk_time_seconds
                                 else internal.whole_seconds(v_time, ended_at) end
       where id = v_call.id and status <> 'voicemail' and answered_at is distinct from v_time;
    when 'call.voicemail' then
      update public.call_logs set status = 'voicemail'
       where id = v_call.id and internal.call_status_rank(status) < 3;
    when 'call.hangup' then
      insert into internal.call_provider_times as t (call_log_id, ended_at) values (v_call.id, v_ended)
      on conflict (call_log_id) do update set ended_at = coalesce(t.ended_at, excluded.ended_at)
      returning t.ended_at into v_time;
      update public.call_logs set
        status = case when internal.call_status_rank(status) < 3
                      then internal.ended_status(cause, answered_at is not null) else status end,
        ended_at = v_time,
        duration_seconds = internal.whole_seconds(started_at, v_time),
        talk_time_seconds = case when answered_at is null then 0 else internal.whole_seconds(answered_at, v_time) end,
        hangup_cause = coalesce(hangup_cause, cause)
       where id = v_call.id
         and (internal.call_status_rank(status) < 3 or ended_at is distinct from v_time
              or (hangup_cause is null and cause is not null));
    else
      null;
  end case;
end $$;

-- Only the procedures above use them.
revoke all on function internal.softphone_number(uuid), internal.number_rings_user(text, uuid)
  from public, anon, authenticated;
