-- Two faults of a number's routing:
--  * A number ringing one agent rang that agent whoever it was given to: "Assign to Dina" kept ringing
--    Bea when Bea was the routing's agent but not the holder. A number that rings one agent now rings
--    its holder, and goes to voicemail without one, whichever agent it rang before; after hours, a
--    number that rang its holder rings the new one. Ring groups, forwards and voicemail chosen for a
--    held number keep their routing, and a statement that changes the routing itself is taken as
--    written.
--  * After hours a forward had no number of its own: it used the daytime forward number, which stayed
--    in force, unseen, after the daytime routing went back to an agent. After-hours forwarding has its
--    own number now, and a forward (in or out of hours) without a number is refused.

alter table public.phone_numbers
  add column after_hours_forward_number text constraint phone_numbers_after_hours_forward_number_check
    check (after_hours_forward_number ~ '^\+[1-9][0-9]{6,14}$');

create trigger phone_numbers_refuse_undialable_after_hours before insert or update of after_hours_forward_number
  on public.phone_numbers
  for each row execute function internal.refuse_undialable_numbers('after_hours_forward_number');

-- Rows stored before keep routing calls where they went: an after-hours forward took the one forward
-- number, and a forward with no number sent its calls to voicemail. No trigger runs for these.
set local session_replication_role = replica;
update public.phone_numbers set after_hours_forward_number = forward_number
 where after_hours_routing = 'forward' and forward_number is not null;
update public.phone_numbers set after_hours_routing = 'voicemail'
 where after_hours_routing = 'forward' and after_hours_forward_number is null;
update public.phone_numbers set routing_type = 'voicemail'
 where routing_type = 'forward' and forward_number is null;
set local session_replication_role = origin;

alter table public.phone_numbers
  add constraint phone_numbers_forward_needs_number
    check (routing_type <> 'forward' or forward_number is not null),
  add constraint phone_numbers_after_hours_forward_needs_number
    check (after_hours_routing is distinct from 'forward' or after_hours_forward_number is not null);

create or replace function internal.phone_numbers_follow_holder() returns trigger
language plpgsql set search_path = public, pg_temp
as $$
begin
  if old.assigned_user_id is not distinct from new.assigned_user_id
     or new.routing_type is distinct from old.routing_type
     or new.routing_target is distinct from old.routing_target
     or new.after_hours_routing is distinct from old.after_hours_routing
     or new.after_hours_target is distinct from old.after_hours_target then
    return new;
  end if;
  if old.routing_type = 'user' or (old.routing_type = 'voicemail' and old.assigned_user_id is null) then
    new.routing_type := case when new.assigned_user_id is null then 'voicemail' else 'user' end;
    new.routing_target := new.assigned_user_id;
  end if;
  if old.after_hours_routing = 'user' and old.after_hours_target = old.assigned_user_id then
    new.after_hours_routing := case when new.assigned_user_id is null then 'voicemail' else 'user' end;
    new.after_hours_target := new.assigned_user_id;
  end if;
  return new;
end $$;

-- A number leaving the account, or coming back to it, starts over (the after-hours number with it).
create or replace function internal.reset_number_routing(p_number_id uuid) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_columns text;
begin
  select string_agg(format('%I = default', column_name), ', ') into v_columns
    from information_schema.columns
   where table_schema = 'public' and table_name = 'phone_numbers'
     and column_name in ('assigned_user_id', 'caller_id_name', 'routing_type', 'routing_target', 'forward_number',
                         'ring_timeout', 'timezone', 'after_hours_routing', 'after_hours_target',
                         'after_hours_forward_number', 'voicemail_greeting', 'whisper_message');
  execute format('update public.phone_numbers set %s where id = $1', v_columns) using p_number_id;
  if to_regclass('public.business_hours') is not null then
    execute 'delete from public.business_hours where phone_number_id = $1' using p_number_id;
  end if;
end $$;

-- As before, with each period's forward going to its own number.
create or replace function internal.routing_destination(p_number_id uuid, p_at timestamptz default now())
returns table (destination text, target_id uuid, forward_number text, ring_timeout integer, is_open boolean)
language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare
  v_number public.phone_numbers;
  v_type text;
  v_target uuid;
  v_forward text;
begin
  select * into v_number from public.phone_numbers n where n.id = p_number_id;
  if not found then
    return;
  end if;
  is_open := internal.number_is_open(v_number.id, v_number.timezone, p_at);
  if is_open or v_number.after_hours_routing is null then
    v_type := v_number.routing_type;
    v_target := v_number.routing_target;
    v_forward := v_number.forward_number;
  else
    v_type := v_number.after_hours_routing;
    v_target := v_number.after_hours_target;
    v_forward := v_number.after_hours_forward_number;
  end if;
  destination := 'voicemail';
  if v_type = 'forward' and v_forward is not null then
    destination := 'forward';
    forward_number := v_forward;
    ring_timeout := v_number.ring_timeout;
  elsif v_type = 'user' and exists (select from public.profiles p where p.id = v_target and p.is_active) then
    destination := 'user';
    target_id := v_target;
    ring_timeout := v_number.ring_timeout;
  elsif v_type = 'ring_group' then
    select 'ring_group', g.id, g.ring_timeout into destination, target_id, ring_timeout
      from public.ring_groups g
     where g.id = v_target and g.is_active
       and exists (select from public.ring_group_members m join public.profiles p on p.id = m.user_id
                    where m.ring_group_id = g.id and p.is_active);
    destination := coalesce(destination, 'voicemail');
  end if;
  return next;
end $$;

create or replace function internal.audited_routing(p_number public.phone_numbers) returns jsonb
language sql stable security definer set search_path = public, pg_temp
as $$
  select jsonb_build_object(
           'target_name', p_number.phone_number || coalesce(' (' || nullif(btrim(p_number.caller_id_name), '') || ')', ''),
           'business_hours', internal.audit_route(p_number.routing_type, p_number.routing_target, p_number.forward_number),
           'after_hours', coalesce(internal.audit_route(p_number.after_hours_routing, p_number.after_hours_target,
                                                        p_number.after_hours_forward_number), 'As in business hours'),
           'ring_timeout', p_number.ring_timeout, 'timezone', p_number.timezone,
           'voicemail_greeting', p_number.voicemail_greeting, 'whisper_message', p_number.whisper_message)
$$;

drop trigger phone_numbers_routing_audit on public.phone_numbers;
create trigger phone_numbers_routing_audit
  after update of routing_type, routing_target, forward_number, ring_timeout, timezone, after_hours_routing,
                  after_hours_target, after_hours_forward_number, voicemail_greeting, whisper_message,
                  assigned_user_id, caller_id_name
  on public.phone_numbers
  for each row execute function internal.audit_number_routing();
