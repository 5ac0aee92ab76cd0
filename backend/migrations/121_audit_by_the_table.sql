-- The routing's privileged changes are recorded by their tables, so the application's procedures and
-- a direct write leave the same one entry: a ring group made, changed or removed (its members
-- included), a number added or deleted (with its routing and forwarding), a number's business hours,
-- and a number given to someone.
--
-- A change that spans rows (a ring group and its members, a week of hours) is one entry per thing
-- changed and per transaction: the first row touched keeps the thing's description from before, and
-- at commit a deferred trigger writes what it became, once.

-- The description of a thing by its kind, null when it does not exist.
create function internal.audited_business_hours(p_number uuid) returns jsonb
language sql stable security definer set search_path = public, pg_temp
as $$
  select jsonb_build_object(
           'target_name', n.phone_number || coalesce(' (' || nullif(btrim(n.caller_id_name), '') || ')', ''),
           'hours', coalesce((select jsonb_agg(
                                       (array['Sunday', 'Monday', 'Tuesday', 'Wednesday', 'Thursday', 'Friday', 'Saturday'])[h.day_of_week + 1]
                                       || ': ' || case when h.is_closed then 'Closed'
                                                       else to_char(h.open_time, 'HH24:MI') || '–' || to_char(h.close_time, 'HH24:MI') end
                                       order by h.day_of_week)
                                from public.business_hours h where h.phone_number_id = n.id), '[]'::jsonb),
           'timezone', (select min(h.timezone) from public.business_hours h where h.phone_number_id = n.id))
    from public.phone_numbers n where n.id = p_number
$$;

create function internal.audit_describe(p_kind text, p_id uuid) returns jsonb
language sql stable security definer set search_path = public, pg_temp
as $$
  select case p_kind
           when 'ring_group' then internal.audited_ring_group(p_id)
           when 'business_hours' then internal.audited_business_hours(p_id)
         end
$$;

-- Before a row changes: the thing it belongs to (argument 0 its kind, argument 1 the column naming
-- it) is noted with its description, unless this transaction noted it already. A row moved from one
-- thing to another changes both.
create function internal.audit_touched(p_old jsonb, p_new jsonb, p_column text) returns uuid[]
language sql immutable
as $$
  select coalesce(array_agg(distinct id), '{}')
    from (select (p_old ->> p_column)::uuid as id union all select (p_new ->> p_column)::uuid) ids
   where id is not null
$$;

create function internal.audit_note_before() returns trigger
language plpgsql set search_path = public, pg_temp
as $$
declare
  v_pending jsonb := coalesce(nullif(current_setting('zelmo.audit_pending', true), '')::jsonb, '{}'::jsonb);
  v_id uuid;
  v_key text;
begin
  if internal.is_audited_writer() then
    foreach v_id in array internal.audit_touched(case when tg_op <> 'INSERT' then to_jsonb(old) end,
                                                 case when tg_op <> 'DELETE' then to_jsonb(new) end, tg_argv[1]) loop
      v_key := tg_argv[0] || ':' || v_id;
      if not v_pending ? v_key then
        v_pending := v_pending || jsonb_build_object(v_key, jsonb_build_object('before', internal.audit_describe(tg_argv[0], v_id)));
      end if;
    end loop;
    perform set_config('zelmo.audit_pending', v_pending::text, true);
  end if;
  return case when tg_op = 'DELETE' then old else new end;
end $$;

-- At commit: one entry for each noted thing whose description changed. Argument 2 names the action
-- (create_, update_ or delete_ followed by it), argument 3 the area.
create function internal.audit_write_noted() returns trigger
language plpgsql set search_path = public, pg_temp
as $$
declare
  v_pending jsonb := coalesce(nullif(current_setting('zelmo.audit_pending', true), '')::jsonb, '{}'::jsonb);
  v_id uuid;
  v_key text;
  v_before jsonb;
  v_after jsonb;
begin
  foreach v_id in array internal.audit_touched(case when tg_op <> 'INSERT' then to_jsonb(old) end,
                                               case when tg_op <> 'DELETE' then to_jsonb(new) end, tg_argv[1]) loop
    v_key := tg_argv[0] || ':' || v_id;
    continue when not v_pending ? v_key;
    v_before := nullif(v_pending -> v_key -> 'before', 'null'::jsonb);
    v_pending := v_pending - v_key;
    perform set_config('zelmo.audit_pending', v_pending::text, true);
    v_after := internal.audit_describe(tg_argv[0], v_id);
    if v_before is distinct from v_after then
      perform internal.write_audit(case when v_before is null then 'create_' when v_after is null then 'delete_' else 'update_' end
                                     || tg_argv[2], tg_argv[3], v_id::text, v_before, v_after);
    end if;
  end loop;
  return null;
end $$;

-- Ring groups and their members. ------------------------------------------------------------------

drop trigger ring_groups_audit_removal on public.ring_groups;
drop function internal.audit_ring_group_removal();

create trigger ring_groups_audit_note before insert or update or delete on public.ring_groups
  for each row execute function internal.audit_note_before('ring_group', 'id');
create constraint trigger ring_groups_audit_write after insert or update or delete on public.ring_groups
  deferrable initially deferred
  for each row execute function internal.audit_write_noted('ring_group', 'id', 'ring_group', 'routing');
create trigger ring_group_members_audit_note before insert or update or delete on public.ring_group_members
  for each row execute function internal.audit_note_before('ring_group', 'ring_group_id');
create constraint trigger ring_group_members_audit_write after insert or update or delete on public.ring_group_members
  deferrable initially deferred
  for each row execute function internal.audit_write_noted('ring_group', 'ring_group_id', 'ring_group', 'routing');

-- The save procedure records nothing itself any more: its writes are recorded like any other.
create or replace function public.save_ring_group(p_id uuid, p_create boolean, p_name text, p_strategy text,
                                                  p_ring_timeout integer, p_is_active boolean, p_members jsonb)
returns uuid
language plpgsql security invoker set search_path = public, pg_temp
as $$
declare
  v_members jsonb := coalesce(p_members, '[]'::jsonb);
begin
  if not internal.is_super_admin() then
    raise exception 'Only super admins can manage ring groups.' using errcode = '42501', hint = 'forbidden';
  end if;
  if p_id is null or p_create is null then
    raise exception 'A ring group save needs its id and whether it creates the group.' using errcode = '22023', hint = 'invalid';
  end if;
  if jsonb_typeof(v_members) <> 'array' then
    raise exception 'The members must be a list.' using errcode = '22023', hint = 'invalid';
  end if;
  perform 1 from public.ring_groups where id = p_id for update;
  if p_create then
    -- A save sent again after its answer was lost changes nothing, and so records nothing.
    insert into public.ring_groups (id, name, strategy, ring_timeout, is_active)
    values (p_id, btrim(p_name), p_strategy, p_ring_timeout, p_is_active)
    on conflict (id) do update
      set name = excluded.name, strategy = excluded.strategy, ring_timeout = excluded.ring_timeout,
          is_active = excluded.is_active;
  else
    update public.ring_groups
       set name = btrim(p_name), strategy = p_strategy, ring_timeout = p_ring_timeout, is_active = p_is_active
     where id = p_id;
    if not found then
      raise exception 'That record no longer exists.' using errcode = 'P0002', hint = 'not_found';
    end if;
  end if;

  delete from public.ring_group_members m
   where m.ring_group_id = p_id
     and not exists (select from jsonb_array_elements(v_members) e where (e ->> 'user_id')::uuid = m.user_id);
  insert into public.ring_group_members (ring_group_id, user_id, priority)
  select p_id, (e ->> 'user_id')::uuid, (e ->> 'priority')::integer
    from jsonb_array_elements(v_members) e
  on conflict on constraint ring_group_members_ring_group_id_user_id_key do update set priority = excluded.priority;
  return p_id;
end $$;

-- Business hours: one entry per number whose week changed. ----------------------------------------

create trigger business_hours_audit_note before insert or update or delete on public.business_hours
  for each row execute function internal.audit_note_before('business_hours', 'phone_number_id');
create constraint trigger business_hours_audit_write after insert or update or delete on public.business_hours
  deferrable initially deferred
  for each row execute function internal.audit_write_noted('business_hours', 'phone_number_id', 'business_hours', 'routing');

-- Numbers: added, deleted and given to someone. ----------------------------------------------------

-- A number as recorded: its routing in words, its forwarding and its holder.
create function internal.audited_number(p_number public.phone_numbers) returns jsonb
language sql stable security definer set search_path = public, pg_temp
as $$
  select internal.audited_routing(p_number)
         || jsonb_build_object('forward_number', p_number.forward_number,
                               'assigned_to', coalesce(internal.audit_person(p_number.assigned_user_id), 'Nobody'))
$$;

-- A number comes into use when it is added active or becomes active (a purchase completed), and goes
-- when it is deleted or released; a purchase still pending is nobody's number yet. The gateway's
-- telephony functions act for the super admin they name in "zelmo.acting_user".
create function internal.audit_number_presence() returns trigger
language plpgsql set search_path = public, pg_temp
as $$
declare
  v_actor uuid := nullif(current_setting('zelmo.acting_user', true), '')::uuid;
  v_action text;
  v_before jsonb;
  v_after jsonb;
begin
  if not internal.is_audited_writer() then
    return null;
  end if;
  if tg_op <> 'DELETE' and new.status = 'active' and (tg_op = 'INSERT' or old.status is distinct from 'active') then
    v_action := 'add_number';
    v_after := internal.audited_number(new);
  elsif (tg_op = 'DELETE' and old.status <> 'pending')
        or (tg_op = 'UPDATE' and new.status = 'released' and old.status not in ('released', 'pending')) then
    v_action := 'delete_number';
    v_before := internal.audited_number(old);
  else
    return null;
  end if;
  -- Only the gateway's service role may name the author; a request's entry is its user's.
  if v_actor is not null and current_user = 'service_role' then
    perform internal.write_audit_as(v_actor, v_action, 'routing', coalesce(new.id, old.id)::text, v_before, v_after);
  else
    perform internal.write_audit(v_action, 'routing', coalesce(new.id, old.id)::text, v_before, v_after);
  end if;
  return null;
end $$;
create trigger phone_numbers_audit_presence after insert or update of status or delete on public.phone_numbers
  for each row execute function internal.audit_number_presence();

-- A change of holder is the assignment (the routing that follows the holder comes with it, in the
-- same entry); any other change of the routing is recorded as before.
create or replace function internal.audit_number_routing() returns trigger
language plpgsql set search_path = public, pg_temp
as $$
declare
  before jsonb := internal.audited_number(old);
  after jsonb := internal.audited_number(new);
begin
  if internal.is_audited_writer() and before is distinct from after then
    perform internal.write_audit(case when old.assigned_user_id is distinct from new.assigned_user_id
                                      then 'assign_number' else 'update_number_routing' end,
                                 'routing', new.id::text, before, after);
  end if;
  return null;
end $$;

-- A profile given a number straight (its side of the pair) is the same assignment. This runs before
-- profiles_sync_number (triggers run in name order), so the numbers still show their holders from
-- before; the number's side, which then follows as the owner, records nothing.
create function internal.audit_profile_number() returns trigger
language plpgsql set search_path = public, pg_temp
as $$
declare
  v_number public.phone_numbers;
  v_before jsonb;
begin
  if internal.is_audited_writer() and old.assigned_number_id is distinct from new.assigned_number_id then
    for v_number in select * from public.phone_numbers where id in (old.assigned_number_id, new.assigned_number_id) loop
      v_before := internal.audited_number(v_number);
      perform internal.write_audit('assign_number', 'routing', v_number.id::text, v_before,
                                   v_before || jsonb_build_object(
                                     'assigned_to', case when v_number.id = new.assigned_number_id
                                                         then coalesce(internal.audit_person(new.id), 'Nobody') else 'Nobody' end));
    end loop;
  end if;
  return null;
end $$;
create trigger profiles_audit_number after update of assigned_number_id on public.profiles
  for each row execute function internal.audit_profile_number();

-- Calls: ending a call from the live board is recorded, the supervisor's own call included. --------

drop function internal.end_call(uuid, timestamptz, text);
create function internal.end_call(p_call_log_id uuid, p_answered_at timestamptz, p_status_seen text,
                                  p_from_live_board boolean default false) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_call public.call_logs;
  v_name text;
begin
  perform internal.close_call_log(p_call_log_id, p_answered_at);
  select * into v_call from public.call_logs where id = p_call_log_id;
  if found and (v_call.user_id is distinct from auth.uid() or coalesce(p_from_live_board, false)) then
    v_name := internal.audit_call_name(v_call);
    perform internal.write_audit('hangup_call', 'call', v_call.id::text,
                                 jsonb_build_object('target_name', v_name, 'status', p_status_seen),
                                 jsonb_build_object('target_name', v_name, 'status', v_call.status));
  end if;
end $$;
revoke all on function internal.end_call(uuid, timestamptz, text, boolean) from public, anon;
grant execute on function internal.end_call(uuid, timestamptz, text, boolean) to authenticated, service_role;

revoke all on function internal.audited_business_hours(uuid), internal.audit_describe(text, uuid),
  internal.audited_number(public.phone_numbers), internal.audit_touched(jsonb, jsonb, text) from public, anon;
grant execute on function internal.audited_business_hours(uuid), internal.audit_describe(text, uuid),
  internal.audited_number(public.phone_numbers), internal.audit_touched(jsonb, jsonb, text) to authenticated, service_role;
