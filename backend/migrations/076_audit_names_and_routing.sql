-- The audit log says who changed what: every entry names what it is about under "target_name" in its
-- recorded values (the user, "Agent on /contacts", the ring group, the employee's pay line ...), with
-- names in place of ids, and each user action leaves one entry: a ring group saved or removed, a
-- number's routing, a holiday, a payroll line, a page's access switched for one role, and a
-- supervisor ending a ringing call.

-- Names people read.
create function internal.audit_person(p_id uuid) returns text
language sql stable security definer set search_path = public, pg_temp
as $$ select coalesce(nullif(btrim(full_name), ''), email) from public.profiles where id = p_id $$;

create function internal.audit_day(p_day date) returns text
language sql immutable
as $$ select to_char(p_day, 'Mon FMDD, YYYY') $$;

-- "Ana Agent with John Smith (+12125550101)": the call's agent and the other side.
create function internal.audit_call_name(p_call public.call_logs) returns text
language sql stable security definer set search_path = public, pg_temp
as $$
  select coalesce(internal.audit_person(p_call.user_id), 'No agent') || ' with '
         || coalesce(nullif(btrim(c.full_name), '') || coalesce(' (' || party.number || ')', ''), party.number, 'an unknown caller')
    from (select case when p_call.direction = 'inbound' then p_call.from_number else p_call.to_number end as number) party
    left join public.contacts c on c.id = p_call.contact_id
$$;

create function internal.audit_pay_period(p_period uuid) returns text
language sql stable security definer set search_path = public, pg_temp
as $$
  select 'Pay period ' || to_char(period_start, 'Mon FMDD') || ' – ' || internal.audit_day(period_end)
    from public.pay_periods where id = p_period
$$;

-- What an entry's record is, by its area, for the entries whose writers name no target themselves.
create function internal.audit_target_name(p_entity_type text, p_entity_id text) returns text
language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare
  v_id uuid;
  v_name text;
begin
  if p_entity_id is null or p_entity_id !~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$' then
    return null;
  end if;
  v_id := p_entity_id::uuid;
  case p_entity_type
    when 'user' then
      v_name := internal.audit_person(v_id);
    when 'call' then
      select internal.audit_call_name(c) into v_name from public.call_logs c where c.id = v_id;
    when 'recording' then
      select internal.audit_call_name(c) into v_name
        from public.recordings r join public.call_logs c on c.id = r.call_log_id where r.id = v_id;
    when 'contact' then
      select coalesce(nullif(btrim(full_name), ''), phone_primary) into v_name from public.contacts where id = v_id;
    when 'attendance' then
      select internal.audit_person(a.user_id) || ' on ' || internal.audit_day(a.date) into v_name
        from public.attendance a where a.id = v_id;
    when 'payroll' then
      -- A run's entries name its period; the passcode's entries are about a user.
      select internal.audit_pay_period(r.pay_period_id) into v_name from public.payroll_runs r where r.id = v_id;
      v_name := coalesce(v_name, internal.audit_person(v_id));
    else
      null;
  end case;
  return v_name;
end $$;

-- The entry's writer may name its target; otherwise it is looked up. The name goes into the values
-- recorded (both sides, so it never reads as a change), or alone into the new value of an entry that
-- records none.
create or replace function internal.write_audit_as(p_actor uuid, p_action text, p_entity_type text, p_entity_id text,
                                                   p_old_value jsonb, p_new_value jsonb)
returns uuid
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  entry_id uuid;
  address inet;
  named jsonb;
begin
  begin
    address := nullif(current_setting('request.client.address', true), '')::inet;
  exception when invalid_text_representation then
    address := null;  -- an address form inet does not read must not cost the action its record
  end;
  named := jsonb_strip_nulls(jsonb_build_object('target_name', coalesce(
    case when jsonb_typeof(p_new_value) = 'object' then p_new_value ->> 'target_name' end,
    case when jsonb_typeof(p_old_value) = 'object' then p_old_value ->> 'target_name' end,
    internal.audit_target_name(p_entity_type, p_entity_id))));
  if named <> '{}'::jsonb then
    if jsonb_typeof(p_old_value) = 'object' and not p_old_value ? 'target_name' then
      p_old_value := p_old_value || named;
    end if;
    if jsonb_typeof(p_new_value) = 'object' and not p_new_value ? 'target_name' then
      p_new_value := p_new_value || named;
    elsif p_new_value is null and p_old_value is null then
      p_new_value := named;
    end if;
  end if;
  insert into public.audit_logs (user_id, action, entity_type, entity_id, old_value, new_value, ip_address, user_agent)
  values (coalesce(auth.uid(), p_actor), p_action, p_entity_type, p_entity_id, p_old_value, p_new_value, address,
          nullif(current_setting('request.client.user_agent', true), ''))
  returning id into entry_id;
  return entry_id;
end $$;

-- Permissions: one role's access to one page. ------------------------------------------------------

create function internal.audited_permission(p_role text, p_route_path text, p_enabled boolean) returns jsonb
language sql immutable
as $$
  select jsonb_build_object('target_name', initcap(replace(p_role, '_', ' ')) || ' on ' || p_route_path,
                            'role', p_role, 'page', p_route_path, 'enabled', p_enabled)
$$;
grant execute on function internal.audited_permission(text, text, boolean) to authenticated, service_role;

-- A row written directly is one entry about that role and page; set_route_permission writes its own.
create function internal.audit_permission_change() returns trigger
language plpgsql set search_path = public, pg_temp
as $$
declare
  before jsonb := case when tg_op <> 'INSERT' then internal.audited_permission(old.role, old.route_path, old.enabled) end;
  after jsonb := case when tg_op <> 'DELETE' then internal.audited_permission(new.role, new.route_path, new.enabled) end;
begin
  if internal.is_audited_writer() and before is distinct from after
     and coalesce(current_setting('zelmo.permission_audited', true), '') <> 'on' then
    perform internal.write_audit(case tg_op when 'INSERT' then 'create_permission' when 'UPDATE' then 'update_permission'
                                   else 'delete_permission' end,
                                 'settings', case when tg_op = 'DELETE' then old.id else new.id end::text, before, after);
  end if;
  return null;
end $$;

drop trigger feature_permissions_audit on public.feature_permissions;
create trigger feature_permissions_audit after insert or update or delete on public.feature_permissions
  for each row execute function internal.audit_permission_change();

-- Switches one role's access to a page, as the permissions page does. A page's first override stores
-- a row for every role, so the roles the page was open to (p_roles_now, from the built-in table the
-- application holds) keep their access; only the switched role changes, and that is the one entry.
-- Switches of one page wait for each other, so two first switches cannot undo one another.
create function public.set_route_permission(p_route_path text, p_role text, p_enabled boolean, p_roles_now text[])
returns void
language plpgsql security invoker set search_path = public, pg_temp
as $$
declare
  v_before boolean;
  v_id uuid;
begin
  if not internal.is_super_admin() then
    raise exception 'You do not have permission to do that.' using errcode = '42501';
  end if;
  if p_route_path is null or p_role is null or p_enabled is null then
    raise exception 'A permission needs its page, its role and whether it is on.' using errcode = '22023';
  end if;
  perform pg_advisory_xact_lock(hashtextextended('feature_permissions ' || p_route_path, 0));
  perform set_config('zelmo.permission_audited', 'on', true);
  if exists (select from public.feature_permissions where route_path = p_route_path) then
    -- A page with overrides is closed to a role without a row.
    v_before := coalesce((select enabled from public.feature_permissions
                           where route_path = p_route_path and role = p_role), false);
  else
    v_before := p_role = any (coalesce(p_roles_now, '{}'));
    insert into public.feature_permissions (role, route_path, enabled)
    select r, p_route_path, r = any (coalesce(p_roles_now, '{}'))
      from unnest(array['super_admin', 'admin', 'agent', 'member']) r
     where r <> p_role;
  end if;
  insert into public.feature_permissions (role, route_path, enabled) values (p_role, p_route_path, p_enabled)
  on conflict on constraint feature_permissions_role_route_path_key do update set enabled = excluded.enabled
  returning id into v_id;
  perform set_config('zelmo.permission_audited', '', true);
  if v_before is distinct from p_enabled then
    perform internal.write_audit('update_permission', 'settings', v_id::text,
                                 internal.audited_permission(p_role, p_route_path, v_before),
                                 internal.audited_permission(p_role, p_route_path, p_enabled));
  end if;
end $$;
revoke all on function public.set_route_permission(text, text, boolean, text[]) from public, anon;
grant execute on function public.set_route_permission(text, text, boolean, text[]) to authenticated;

-- Ring groups: one entry per save and per removal, the members by name in ring order. ------------

create function internal.audited_ring_group(p_id uuid) returns jsonb
language sql stable security definer set search_path = public, pg_temp
as $$
  select jsonb_build_object(
           'target_name', g.name, 'name', g.name, 'strategy', g.strategy, 'ring_timeout', g.ring_timeout,
           'is_active', g.is_active,
           'members', coalesce((select jsonb_agg(coalesce(internal.audit_person(m.user_id), 'Unknown user')
                                                 order by m.priority, internal.audit_person(m.user_id))
                                  from public.ring_group_members m where m.ring_group_id = g.id), '[]'::jsonb))
    from public.ring_groups g where g.id = p_id
$$;
grant execute on function internal.audited_ring_group(uuid) to authenticated, service_role;

create or replace function public.save_ring_group(p_id uuid, p_create boolean, p_name text, p_strategy text,
                                                  p_ring_timeout integer, p_is_active boolean, p_members jsonb)
returns uuid
language plpgsql security invoker set search_path = public, pg_temp
as $$
declare
  v_members jsonb := coalesce(p_members, '[]'::jsonb);
  v_before jsonb;
  v_after jsonb;
begin
  if not internal.is_super_admin() then
    raise exception 'Only super admins can manage ring groups.' using errcode = '42501';
  end if;
  if p_id is null or p_create is null then
    raise exception 'A ring group save needs its id and whether it creates the group.' using errcode = '22023';
  end if;
  if jsonb_typeof(v_members) <> 'array' then
    raise exception 'The members must be a list.' using errcode = '22023';
  end if;
  perform 1 from public.ring_groups where id = p_id for update;
  v_before := internal.audited_ring_group(p_id);
  if p_create then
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
      raise exception 'That record no longer exists.' using errcode = 'P0002';
    end if;
  end if;

  delete from public.ring_group_members m
   where m.ring_group_id = p_id
     and not exists (select from jsonb_array_elements(v_members) e where (e ->> 'user_id')::uuid = m.user_id);
  insert into public.ring_group_members (ring_group_id, user_id, priority)
  select p_id, (e ->> 'user_id')::uuid, (e ->> 'priority')::integer
    from jsonb_array_elements(v_members) e
  on conflict on constraint ring_group_members_ring_group_id_user_id_key do update set priority = excluded.priority;

  -- A save sent again after its answer was lost changes nothing and records nothing.
  v_after := internal.audited_ring_group(p_id);
  if v_before is distinct from v_after then
    perform internal.write_audit(case when v_before is null then 'create_ring_group' else 'update_ring_group' end,
                                 'routing', p_id::text, v_before, v_after);
  end if;
  return p_id;
end $$;

-- Before the removal, while the members are still there to be named.
create function internal.audit_ring_group_removal() returns trigger
language plpgsql set search_path = public, pg_temp
as $$
begin
  if internal.is_audited_writer() then
    perform internal.write_audit('delete_ring_group', 'routing', old.id::text, internal.audited_ring_group(old.id), null);
  end if;
  return old;
end $$;
create trigger ring_groups_audit_removal before delete on public.ring_groups
  for each row execute function internal.audit_ring_group_removal();

-- A number's routing: where calls go in and out of hours, by name. ---------------------------------

create function internal.audit_route(p_type text, p_target uuid, p_forward text) returns text
language sql stable security definer set search_path = public, pg_temp
as $$
  select case p_type
           when 'user' then 'Ring ' || coalesce(internal.audit_person(p_target), 'a removed user')
           when 'ring_group' then 'Ring group ' || coalesce((select name from public.ring_groups where id = p_target),
                                                            'that was removed')
           when 'forward' then 'Forward to ' || coalesce(p_forward, 'no number')
           when 'voicemail' then 'Voicemail'
         end
$$;

create function internal.audited_routing(p_number public.phone_numbers) returns jsonb
language sql stable security definer set search_path = public, pg_temp
as $$
  select jsonb_build_object(
           'target_name', p_number.phone_number || coalesce(' (' || nullif(btrim(p_number.caller_id_name), '') || ')', ''),
           'business_hours', internal.audit_route(p_number.routing_type, p_number.routing_target, p_number.forward_number),
           'after_hours', coalesce(internal.audit_route(p_number.after_hours_routing, p_number.after_hours_target,
                                                        p_number.forward_number), 'As in business hours'),
           'ring_timeout', p_number.ring_timeout, 'timezone', p_number.timezone,
           'voicemail_greeting', p_number.voicemail_greeting, 'whisper_message', p_number.whisper_message)
$$;
grant execute on function internal.audited_routing(public.phone_numbers) to authenticated, service_role;

-- Moves the database makes itself (a holder's numbers freed when they get another) are nobody's
-- change: they run as the owner, whom is_audited_writer leaves out.
create function internal.audit_number_routing() returns trigger
language plpgsql set search_path = public, pg_temp
as $$
declare
  before jsonb := internal.audited_routing(old);
  after jsonb := internal.audited_routing(new);
begin
  if internal.is_audited_writer() and before is distinct from after then
    perform internal.write_audit('update_number_routing', 'routing', new.id::text, before, after);
  end if;
  return null;
end $$;
create trigger phone_numbers_routing_audit
  after update of routing_type, routing_target, forward_number, ring_timeout, timezone, after_hours_routing,
                  after_hours_target, voicemail_greeting, whisper_message
  on public.phone_numbers
  for each row execute function internal.audit_number_routing();

-- One entry per change of a row that a describing function (argument 2, taking the row) puts in
-- words, its target named; argument 0 is the area, argument 1 what the row is ("holiday"), which
-- names the action. A change that leaves the description as it was records nothing.
create function internal.audit_described_change() returns trigger
language plpgsql set search_path = public, pg_temp
as $$
declare
  describe text := format('select %s($1)', tg_argv[2]::regproc);
  before jsonb;
  after jsonb;
begin
  if tg_op <> 'INSERT' then
    execute describe into before using old;
  end if;
  if tg_op <> 'DELETE' then
    execute describe into after using new;
  end if;
  if internal.is_audited_writer() and before is distinct from after then
    perform internal.write_audit(case tg_op when 'INSERT' then 'create_' when 'UPDATE' then 'update_' else 'delete_' end
                                   || tg_argv[1], tg_argv[0],
                                 case when tg_op = 'DELETE' then old.id else new.id end::text, before, after);
  end if;
  return null;
end $$;

-- Holidays. ----------------------------------------------------------------------------------------

create function internal.audited_holiday(p_holiday public.holidays) returns jsonb
language sql stable security definer set search_path = public, pg_temp
as $$
  select jsonb_build_object(
           'target_name', coalesce(nullif(btrim(p_holiday.name), ''), 'Holiday') || ' (' || internal.audit_day(p_holiday.holiday_date) || ')',
           'name', p_holiday.name, 'holiday_date', p_holiday.holiday_date,
           'applies_to', coalesce((select phone_number from public.phone_numbers where id = p_holiday.phone_number_id),
                                  'Every number'))
$$;
grant execute on function internal.audited_holiday(public.holidays) to authenticated, service_role;

create trigger holidays_audit after insert or update or delete on public.holidays
  for each row execute function internal.audit_described_change('routing', 'holiday', 'internal.audited_holiday');

-- Payroll lines: one employee's amounts in one run. ------------------------------------------------

create function internal.audited_payroll_item(p_item public.payroll_items) returns jsonb
language sql stable security definer set search_path = public, pg_temp
as $$
  select jsonb_build_object(
           'target_name', coalesce(internal.audit_person(p_item.user_id), 'Unknown user')
                          || coalesce(', ' || (select internal.audit_pay_period(r.pay_period_id)
                                                 from public.payroll_runs r where r.id = p_item.run_id), ''),
           'basic_pay', p_item.basic_pay, 'night_differential', p_item.night_differential,
           'overtime_pay', p_item.overtime_pay, 'holiday_pay', p_item.holiday_pay, 'bonus', p_item.bonus,
           'gross_pay', p_item.gross_pay, 'sss_ee', p_item.sss_ee, 'philhealth_ee', p_item.philhealth_ee,
           'pagibig_ee', p_item.pagibig_ee, 'withholding_tax', p_item.withholding_tax,
           'loan_deductions', p_item.loan_deductions, 'total_deductions', p_item.total_deductions,
           'net_pay', p_item.net_pay)
$$;
grant execute on function internal.audited_payroll_item(public.payroll_items) to authenticated, service_role;

create trigger payroll_items_audit after insert or update or delete on public.payroll_items
  for each row execute function internal.audit_described_change('payroll', 'payroll_item', 'internal.audited_payroll_item');

-- Calls: a supervisor's "End call" is recorded whoever closes the row. ------------------------------

-- The status the caller saw is part of what they act on: a ringing call ended from the live board is
-- often closed by the provider's hang-up event before the function closes it.
create or replace function internal.call_for_action(p_call_log_id uuid, p_admins_too boolean) returns jsonb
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
                            'call_control_id', v_call.telnyx_call_control_id,
                            'status', v_call.status);
end $$;

-- Closing a call records nothing by itself; end_call below is the supervisor's action.
create or replace function internal.close_call_log(p_call_log_id uuid, p_answered_at timestamptz) returns void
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
end $$;

-- Ends a call the caller found live (in p_status_seen): closes it unless the provider's event did, and
-- records "hangup_call" when the caller is not the call's agent.
create function internal.end_call(p_call_log_id uuid, p_answered_at timestamptz, p_status_seen text) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_call public.call_logs;
  v_name text;
begin
  perform internal.close_call_log(p_call_log_id, p_answered_at);
  select * into v_call from public.call_logs where id = p_call_log_id;
  if found and v_call.user_id is distinct from auth.uid() then
    v_name := internal.audit_call_name(v_call);
    perform internal.write_audit('hangup_call', 'call', v_call.id::text,
                                 jsonb_build_object('target_name', v_name, 'status', p_status_seen),
                                 jsonb_build_object('target_name', v_name, 'status', v_call.status));
  end if;
end $$;
revoke all on function internal.end_call(uuid, timestamptz, text) from public, anon;
grant execute on function internal.end_call(uuid, timestamptz, text) to authenticated, service_role;

revoke all on function internal.audit_person(uuid), internal.audit_call_name(public.call_logs),
  internal.audit_pay_period(uuid), internal.audit_target_name(text, text), internal.audit_route(text, uuid, text)
  from public, anon;
grant execute on function internal.audit_person(uuid), internal.audit_call_name(public.call_logs),
  internal.audit_pay_period(uuid), internal.audit_target_name(text, text), internal.audit_route(text, uuid, text)
  to authenticated, service_role;
