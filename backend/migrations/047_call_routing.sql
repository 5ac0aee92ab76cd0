-- Call routing: where each number's calls go during and outside its business hours, ring groups and
-- their members, and holidays on which numbers behave as closed. Super admins keep all of it; admins
-- read hours, groups, members and holidays. The decision for one call is internal.routing_destination.

-- The columns of a number that the administration reads: how the provider sells and bills it, and
-- its routing. A target is a profile id (routing "user") or a ring group id ("ring_group").
alter table public.phone_numbers
  add column telnyx_number_id     text,
  add column country_code         text,
  add column number_type          text not null default 'local',
  add column supports_voice       boolean not null default true,
  add column supports_mms         boolean not null default false,
  add column connection_id        text,
  add column messaging_profile_id text,
  add column monthly_cost         numeric(12, 4),
  add column purchased_at         timestamptz,
  add column routing_type         text not null default 'voicemail',
  add column routing_target       uuid,
  add column forward_number       text constraint phone_numbers_forward_number_check
                                  check (forward_number ~ '^\+[1-9][0-9]{6,14}$'),
  add column ring_timeout         integer not null default 20
                                  constraint phone_numbers_ring_timeout_check check (ring_timeout between 1 and 600),
  add column timezone             text not null default 'America/New_York',
  add column after_hours_routing  text,
  add column after_hours_target   uuid,
  add column voicemail_greeting   text,
  add column whisper_message      text,
  add constraint phone_numbers_routing_type_check
    check (routing_type in ('user', 'ring_group', 'voicemail', 'forward')),
  add constraint phone_numbers_after_hours_routing_check
    check (after_hours_routing in ('user', 'ring_group', 'voicemail', 'forward'));

-- Numbers already held ring their holder, as a number given to someone is routed from now on.
update public.phone_numbers set routing_type = 'user', routing_target = assigned_user_id
 where assigned_user_id is not null and routing_type = 'voicemail' and routing_target is null;

-- Zone names as the database knows them, read once: looking one up in pg_timezone_names reads the
-- whole zone folder (tens of milliseconds). Refresh after a time-zone data update.
create materialized view internal.time_zone_names as
  select name from pg_timezone_names
   where name !~ '^(posix|right)/' and name not in ('Factory', 'localtime', 'posixrules');
create unique index time_zone_names_name_idx on internal.time_zone_names (name);

create function internal.is_time_zone(p_name text) returns boolean
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$ select exists (select from internal.time_zone_names where name = p_name) $$;
grant execute on function internal.is_time_zone(text) to authenticated, service_role;

-- Abbreviations ("PST") and POSIX rules ("UTC+3") would be taken by the database's own conversions
-- with a meaning nobody picked; only zone names are kept.
create function internal.refuse_unknown_time_zone() returns trigger
language plpgsql
as $$
begin
  if not internal.is_time_zone(new.timezone) then
    raise exception 'unknown time zone' using errcode = 'check_violation',
      detail = 'The time zone must be a zone name such as America/New_York.';
  end if;
  return new;
end $$;

create trigger phone_numbers_time_zone before insert or update of timezone on public.phone_numbers
  for each row execute function internal.refuse_unknown_time_zone();

create table public.business_hours (
  id              uuid primary key default gen_random_uuid(),
  phone_number_id uuid not null constraint business_hours_phone_number_id_fkey
                  references public.phone_numbers (id) on delete cascade,
  day_of_week     integer not null constraint business_hours_day_of_week_check check (day_of_week between 0 and 6),
  -- Whole seconds, so that they read back as "HH:MM:SS".
  open_time       time(0) not null default '09:00',
  close_time      time(0) not null default '17:00',
  is_closed       boolean not null default false,
  timezone        text not null default 'America/New_York',
  created_at      timestamptz not null default now(),
  constraint business_hours_phone_number_id_day_of_week_key unique (phone_number_id, day_of_week)
);
create trigger business_hours_time_zone before insert or update of timezone on public.business_hours
  for each row execute function internal.refuse_unknown_time_zone();

create table public.ring_groups (
  id           uuid primary key default gen_random_uuid(),
  name         text not null constraint ring_groups_name_check check (btrim(name) <> ''),
  strategy     text not null default 'simultaneous'
               constraint ring_groups_strategy_check
               check (strategy in ('simultaneous', 'round_robin', 'longest_idle', 'sequential')),
  ring_timeout integer not null default 20 constraint ring_groups_ring_timeout_check check (ring_timeout between 1 and 600),
  is_active    boolean not null default true,
  created_at   timestamptz not null default now()
);

create table public.ring_group_members (
  id            uuid primary key default gen_random_uuid(),
  ring_group_id uuid not null constraint ring_group_members_ring_group_id_fkey
                references public.ring_groups (id) on delete cascade,
  user_id       uuid not null constraint ring_group_members_user_id_fkey
                references public.profiles (id) on delete cascade,
  priority      integer not null default 1,
  created_at    timestamptz not null default now(),
  constraint ring_group_members_ring_group_id_user_id_key unique (ring_group_id, user_id)
);
create index ring_group_members_user_idx on public.ring_group_members (user_id);

-- A holiday without a number closes every number.
create table public.holidays (
  id              uuid primary key default gen_random_uuid(),
  holiday_date    date not null,
  name            text,
  phone_number_id uuid constraint holidays_phone_number_id_fkey
                  references public.phone_numbers (id) on delete cascade,
  created_at      timestamptz not null default now()
);
create index holidays_date_idx on public.holidays (holiday_date);

-- Moves a user's numbers other than `p_keep` off them. A number that rang that user now goes to
-- voicemail; one routed elsewhere keeps its routing. Security definer: the caller may not see them.
-- The kept number is also named by its digits: an upsert's proposed row has an id of its own until
-- it meets the row it updates.
create function internal.free_holder_numbers(p_user_id uuid, p_keep uuid, p_keep_number text default null) returns void
language sql security definer set search_path = public, pg_temp
as $$
  update public.phone_numbers
     set assigned_user_id = null,
         routing_type = case when routing_type = 'user' and routing_target = p_user_id then 'voicemail' else routing_type end,
         routing_target = case when routing_type = 'user' and routing_target = p_user_id then null else routing_target end
   where assigned_user_id = p_user_id and id is distinct from p_keep and phone_number is distinct from p_keep_number
$$;

-- Giving a number to a user takes their previous one off them in the same statement, before the
-- one-number-per-user index is checked; that index still settles two assignments racing each other.
create function internal.phone_numbers_move_holder() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  if new.assigned_user_id is not null
     and (tg_op = 'INSERT' or old.assigned_user_id is distinct from new.assigned_user_id) then
    perform internal.free_holder_numbers(new.assigned_user_id, new.id, new.phone_number);
  end if;
  return new;
end $$;
create trigger phone_numbers_move_holder before insert or update of assigned_user_id on public.phone_numbers
  for each row execute function internal.phone_numbers_move_holder();

-- The profile's side of the same move (the pair of sync triggers keeps both sides in step).
create or replace function internal.profiles_sync_number() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  if tg_op = 'UPDATE' and old.assigned_number_id is not distinct from new.assigned_number_id then
    return null;
  end if;
  perform internal.free_holder_numbers(new.id, new.assigned_number_id);
  if new.assigned_number_id is not null then
    update public.phone_numbers set assigned_user_id = new.id
     where id = new.assigned_number_id and assigned_user_id is distinct from new.id;
  end if;
  return null;
end $$;

alter table public.business_hours enable row level security;
alter table public.ring_groups enable row level security;
alter table public.ring_group_members enable row level security;
alter table public.holidays enable row level security;
grant select, insert, update, delete on public.business_hours, public.ring_groups, public.ring_group_members,
  public.holidays to authenticated;

create policy business_hours_read on public.business_hours for select to authenticated
  using ((select internal.is_admin()));
create policy business_hours_write on public.business_hours for all to authenticated
  using ((select internal.is_super_admin())) with check ((select internal.is_super_admin()));
create policy ring_groups_read on public.ring_groups for select to authenticated
  using ((select internal.is_admin()));
create policy ring_groups_write on public.ring_groups for all to authenticated
  using ((select internal.is_super_admin())) with check ((select internal.is_super_admin()));
create policy ring_group_members_read on public.ring_group_members for select to authenticated
  using ((select internal.is_admin()));
create policy ring_group_members_write on public.ring_group_members for all to authenticated
  using ((select internal.is_super_admin())) with check ((select internal.is_super_admin()));
create policy holidays_read on public.holidays for select to authenticated
  using ((select internal.is_admin()));
create policy holidays_write on public.holidays for all to authenticated
  using ((select internal.is_super_admin())) with check ((select internal.is_super_admin()));

select realtime.publish('public.business_hours');
select realtime.publish('public.ring_groups');
select realtime.publish('public.ring_group_members');
select realtime.publish('public.holidays');

-- The instant at which the clock of `p_zone` shows `p_wall`. A reading that occurs twice (clocks
-- going back) is its first occurrence; one that never occurs (clocks jumping forward over it) is the
-- moment of the jump. Both are decided here rather than by the database's own conversion, which
-- takes the second occurrence and, in a gap, a moment after the jump.
create function internal.wall_instant(p_zone text, p_wall timestamp) returns timestamptz
language plpgsql stable
as $$
declare
  -- The offsets on either side of any change near this reading (zones change at most once a day).
  v_utc timestamptz := p_wall at time zone 'UTC';
  v_before interval := ((v_utc - interval '1 day') at time zone p_zone) - (p_wall - interval '1 day');
  v_after interval := ((v_utc + interval '1 day') at time zone p_zone) - (p_wall + interval '1 day');
  v_first timestamptz := (p_wall - greatest(v_before, v_after)) at time zone 'UTC';
  v_second timestamptz := (p_wall - least(v_before, v_after)) at time zone 'UTC';
  v_low double precision;
  v_high double precision;
  v_middle double precision;
begin
  if v_before = v_after or (v_first at time zone p_zone) = p_wall then
    return v_first;
  end if;
  if (v_second at time zone p_zone) = p_wall then
    return v_second;
  end if;
  -- In the gap: the jump is the first second between the two candidates whose reading is past it.
  v_low := extract(epoch from v_first);
  v_high := extract(epoch from v_second);
  while v_high - v_low > 1 loop
    v_middle := floor((v_low + v_high) / 2);
    if (to_timestamp(v_middle) at time zone p_zone) > p_wall then
      v_high := v_middle;
    else
      v_low := v_middle;
    end if;
  end loop;
  return to_timestamp(v_high);
end $$;

-- Whether a number is within its business hours at `p_at`, on the wall clock of `p_zone`. A day's
-- range runs from the instant its date shows the opening time to the one showing the closing time;
-- a closing time before the opening one (or midnight) is on the next date; equal times are the whole
-- date. A holiday (the number's own or everyone's) closes its whole date, including the part of a
-- range from the day before that reaches into it, and every range beginning on it. A number without
-- an open day is always open.
create function internal.number_is_open(p_number_id uuid, p_zone text, p_at timestamptz) returns boolean
language plpgsql stable
as $$
declare
  v_today date := (p_at at time zone p_zone)::date;
begin
  if not exists (select from public.business_hours where phone_number_id = p_number_id and not is_closed) then
    return true;
  end if;
  if exists (select from public.holidays
              where holiday_date = v_today and (phone_number_id is null or phone_number_id = p_number_id)) then
    return false;
  end if;
  return exists (
    select
      from (values (v_today - 1), (v_today)) as d (day)
      join public.business_hours h
        on h.phone_number_id = p_number_id and h.day_of_week = extract(dow from d.day) and not h.is_closed
     where not exists (select from public.holidays
                        where holiday_date = d.day and (phone_number_id is null or phone_number_id = p_number_id))
       and p_at >= internal.wall_instant(p_zone, case when h.open_time = h.close_time then d.day::timestamp
                                                      else d.day + h.open_time end)
       and p_at < internal.wall_instant(p_zone, case when h.open_time < h.close_time then d.day + h.close_time
                                                     when h.open_time = h.close_time then (d.day + 1)::timestamp
                                                     else (d.day + 1) + h.close_time end));
end $$;

-- Where a call to the number goes at `p_at`: the routing of its hours, or outside them the after-hours
-- routing when it has one. "destination" is user, ring_group, forward or voicemail; a forward without
-- a number, a user who is missing or inactive and a ring group that is missing, inactive or without an
-- active member give voicemail. "ring_timeout" is the number's, or the group's for a ring group. No row
-- for an unknown number.
create function internal.routing_destination(p_number_id uuid, p_at timestamptz default now())
returns table (destination text, target_id uuid, forward_number text, ring_timeout integer, is_open boolean)
language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare
  v_number public.phone_numbers;
  v_type text;
  v_target uuid;
begin
  select * into v_number from public.phone_numbers n where n.id = p_number_id;
  if not found then
    return;
  end if;
  is_open := internal.number_is_open(v_number.id, v_number.timezone, p_at);
  if is_open or v_number.after_hours_routing is null then
    v_type := v_number.routing_type;
    v_target := v_number.routing_target;
  else
    v_type := v_number.after_hours_routing;
    v_target := v_number.after_hours_target;
  end if;
  destination := 'voicemail';
  if v_type = 'forward' and v_number.forward_number is not null then
    destination := 'forward';
    forward_number := v_number.forward_number;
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

revoke all on function internal.routing_destination(uuid, timestamptz) from public, anon, authenticated;
grant execute on function internal.routing_destination(uuid, timestamptz) to service_role;
