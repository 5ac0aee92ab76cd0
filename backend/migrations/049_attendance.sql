-- Attendance: one row per working session, opened and closed by the caller's own procedures and
-- corrected by admins. The business day of a session is the server's date in the company's zone,
-- shifted by the hour at which the working day starts, never the desktop's.

-- The one row of attendance settings: the company's zone, the hour at which a business day starts
-- (a time in at 05:30 with a 06:00 start belongs to the day before) and how long a forgotten
-- session may stay open before the gateway's job closes it.
create table internal.attendance_settings (
  only_row         boolean primary key default true check (only_row),
  time_zone        text not null default 'Asia/Manila'
                   check ((timestamptz '2000-01-01 00:00+00' at time zone time_zone) is not null),
  day_start_hour   integer not null default 0 check (day_start_hour between 0 and 23),
  auto_close_after interval not null default interval '12 hours' check (auto_close_after > interval '0')
);
insert into internal.attendance_settings default values;
grant select, update on internal.attendance_settings to service_role;

create function internal.business_day_of(p_at timestamptz) returns date
language sql stable security definer set search_path = public, pg_temp
as $$
  select ((p_at at time zone s.time_zone) - make_interval(hours => s.day_start_hour))::date
    from internal.attendance_settings s
$$;
revoke all on function internal.business_day_of(timestamptz) from public;
grant execute on function internal.business_day_of(timestamptz) to authenticated, service_role;

create table public.attendance (
  id                uuid primary key default gen_random_uuid(),
  user_id           uuid not null constraint attendance_user_id_fkey references public.profiles (id) on delete cascade,
  date              date not null,
  time_in           timestamptz not null,
  time_out          timestamptz,
  total_hours       numeric(8,2),
  status            text not null default 'active' check (status in ('active', 'completed', 'auto_closed')),
  auto_closed       boolean not null default false,
  correction_reason text check (char_length(correction_reason) <= 500),
  ip_address        text check (char_length(ip_address) <= 64),
  device_info       text check (char_length(device_info) <= 200),
  created_at        timestamptz not null default now(),
  updated_at        timestamptz not null default now(),
  constraint attendance_time_out_after_time_in check (time_out is null or time_out > time_in),
  constraint attendance_open_is_active check ((time_out is null) = (status = 'active'))
);
-- A user has at most one open session: a second time in loses the race here even when two arrive at once.
create unique index attendance_one_open_idx on public.attendance (user_id) where time_out is null;
create index attendance_date_idx on public.attendance (date, time_in desc);
create index attendance_user_time_in_idx on public.attendance (user_id, time_in desc);
-- Changes carry the whole old row, so a stream filtered on "date" can drop a row that left its window.
alter table public.attendance replica identity full;

-- The server's columns follow the times: the business day follows the time in, the hours follow both
-- times (whole minutes / 60, rounded half away from zero to two places). A correction from a client
-- also sets the status from the time out and leaves an audit entry with the times before and after.
create function internal.attendance_derive() returns trigger
language plpgsql
as $$
declare
  correcting boolean := tg_op = 'UPDATE' and internal.is_request_role();
begin
  if new.time_out is not null and new.time_out <= new.time_in then
    raise exception 'That time out is not after the time in.' using errcode = '22023';
  end if;
  if correcting then
    new.correction_reason := btrim(coalesce(new.correction_reason, ''));
    if new.correction_reason = '' then
      raise exception 'That correction needs a reason.' using errcode = '22023';
    end if;
    new.status := case when new.time_out is null then 'active' else 'completed' end;
  end if;
  if tg_op = 'INSERT' or new.time_in is distinct from old.time_in then
    new.date := internal.business_day_of(new.time_in);
  end if;
  new.total_hours := case
    when new.time_out is null then null
    else round(floor(extract(epoch from new.time_out - new.time_in) / 60)::numeric / 60, 2)
  end;
  new.updated_at := now();
  if correcting then
    perform internal.write_audit('attendance_correction', 'attendance', new.id::text,
      jsonb_build_object('time_in', old.time_in, 'time_out', old.time_out, 'total_hours', old.total_hours,
                         'status', old.status, 'correction_reason', old.correction_reason),
      jsonb_build_object('time_in', new.time_in, 'time_out', new.time_out, 'total_hours', new.total_hours,
                         'status', new.status, 'correction_reason', new.correction_reason));
  end if;
  return new;
end $$;
create trigger attendance_derive before insert or update on public.attendance
  for each row execute function internal.attendance_derive();

alter table public.attendance enable row level security;
revoke all on public.attendance from anon, authenticated;
grant select on public.attendance to authenticated;
grant update (time_in, time_out, correction_reason) on public.attendance to authenticated;
create policy attendance_read on public.attendance for select to authenticated
  using (user_id = (select auth.uid()) or (select internal.is_admin()));
create policy attendance_correct on public.attendance for update to authenticated
  using ((select internal.is_admin())) with check ((select internal.is_admin()));

select realtime.publish('public.attendance');

-- The caller's business day as "yyyy-MM-dd".
create function public.business_today() returns text
language sql stable security definer set search_path = public, pg_temp
as $$ select to_char(internal.business_day_of(now()), 'YYYY-MM-DD') $$;

-- Opens a session for the caller, recording the address the request came from and the device text.
create function public.attendance_time_in(p_device text default null) returns setof public.attendance
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  opened public.attendance;
begin
  if internal.app_role() is null then
    raise exception 'Only signed-in staff can record attendance.' using errcode = '42501';
  end if;
  begin
    insert into public.attendance (user_id, date, time_in, status, ip_address, device_info)
    values (auth.uid(), internal.business_day_of(now()), now(), 'active',
            left(nullif(current_setting('request.client.address', true), ''), 64),
            left(nullif(btrim(p_device), ''), 200))
    returning * into opened;
  exception when unique_violation then
    raise exception 'You are already timed in.' using errcode = '22023';
  end;
  return next opened;
end $$;

-- Closes the caller's open session; answers how many were closed (0 or 1).
create function public.attendance_time_out() returns integer
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  closed integer;
begin
  if internal.app_role() is null then
    raise exception 'Only signed-in staff can record attendance.' using errcode = '42501';
  end if;
  update public.attendance set time_out = now(), status = 'completed'
   where user_id = auth.uid() and time_out is null and time_in < now();
  get diagnostics closed = row_count;
  return closed;
end $$;

-- The caller's open session, or a row of nulls when none is open.
create function public.current_attendance_session() returns public.attendance
language sql stable security definer set search_path = public, pg_temp
as $$ select a from public.attendance a where a.user_id = auth.uid() and a.time_out is null $$;

revoke all on function public.business_today(), public.attendance_time_in(text), public.attendance_time_out(),
  public.current_attendance_session() from public;
grant execute on function public.business_today(), public.attendance_time_in(text), public.attendance_time_out(),
  public.current_attendance_session() to authenticated;

-- Closes every session open longer than the allowed time at time in + that time, as auto-closed.
-- The gateway runs it every few minutes with its own clock; returns how many it closed.
create function internal.attendance_auto_close(p_now timestamptz) returns integer
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  closed integer;
begin
  update public.attendance a set time_out = a.time_in + s.auto_close_after, status = 'auto_closed', auto_closed = true
    from internal.attendance_settings s
   where a.time_out is null and a.time_in + s.auto_close_after <= p_now;
  get diagnostics closed = row_count;
  return closed;
end $$;
revoke all on function internal.attendance_auto_close(timestamptz) from public;
grant execute on function internal.attendance_auto_close(timestamptz) to service_role;
