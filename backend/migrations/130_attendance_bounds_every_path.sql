-- What a session may be, held on the table for every write: the procedures, the gateway's job, a
-- supervisor's correction through REST and anything the owner runs meet the same bounds.
--
-- - Its times lie between 2000-01-01 and a day after the server's now: a date from 4713 BC or one
--   from the next century is a typing slip, never a shift. A person's correction is held closer
--   still: nothing of it may lie in the future (a desk clock a few minutes ahead gets through).
-- - It lasts no longer than the longest session, whether it is closed or still open. An update that
--   opens a session again (a correction that clears the time out) or moves the time in of an open one
--   looks at how long it has then been open: clearing the time out of a session that began years ago
--   is refused, not turned into a session years long. A time in opens a session at the server's now;
--   a session left open past the limit while the job has not yet come round stays as it is until the
--   job or its owner closes it at the limit.
-- - A reason is text a person can read: spaces and invisible characters (zero-width spaces, joiners,
--   direction marks, byte-order marks) around it are dropped, and what is left must not be empty.
-- The check looks at the row a write leaves behind, so rows that broke these rules before still read
-- and a correction that makes them sound again goes through.

-- The characters that take no room on screen: white space of every kind, controls and the format
-- characters (U+00AD, U+034F, U+061C, U+115F-U+1160, U+17B4-U+17B5, U+180B-U+180E, U+200B-U+200F,
-- U+2028-U+202F, U+205F-U+206F, U+3164, U+FE00-U+FE0F, U+FEFF, U+FFA0). The client's check reads the
-- same list.
create function internal.visible_text(p_text text) returns text
language sql immutable
as $$
  select nullif(regexp_replace(p_text,
    '^[[:space:][:cntrl:]\u00A0\u00AD\u034F\u061C\u115F\u1160\u17B4\u17B5\u180B-\u180E\u2000-\u200F\u2028-\u202F\u205F-\u206F\u3000\u3164\uFE00-\uFE0F\uFEFF\uFFA0]+|[[:space:][:cntrl:]\u00A0\u00AD\u034F\u061C\u115F\u1160\u17B4\u17B5\u180B-\u180E\u2000-\u200F\u2028-\u202F\u205F-\u206F\u3000\u3164\uFE00-\uFE0F\uFEFF\uFFA0]+$',
    '', 'g'), '')
$$;
revoke all on function internal.visible_text(text) from public;
grant execute on function internal.visible_text(text) to authenticated, service_role;

drop trigger attendance_correction_bounds on public.attendance;
drop function internal.attendance_correction_bounds();

create function internal.attendance_bounds() returns trigger
language plpgsql
as $$
declare
  skew constant interval := interval '5 minutes';
  earliest constant timestamptz := timestamptz '2000-01-01 00:00+00';
  longest interval := internal.attendance_longest_session();
  by_person boolean := internal.is_request_role();
  opening boolean;
  hours text := trim_scale(round(extract(epoch from longest) / 3600, 2))::text;
begin
  if new.time_in < earliest or new.time_in > now() + interval '1 day' then
    raise exception 'That time in is not a date a session can have.' using errcode = '22023', hint = 'invalid';
  end if;
  if new.time_out < earliest or new.time_out > now() + interval '1 day' then
    raise exception 'That time out is not a date a session can have.' using errcode = '22023', hint = 'invalid';
  end if;
  if by_person and new.time_in > now() + skew then
    raise exception 'That time in is in the future.' using errcode = '22023', hint = 'invalid';
  end if;
  if by_person and new.time_out > now() + skew then
    raise exception 'That time out is in the future.' using errcode = '22023', hint = 'invalid';
  end if;
  if new.time_out - new.time_in > longest then
    raise exception 'That shift is longer than % hours, the longest a session may last.', hours using errcode = '22023', hint = 'invalid';
  end if;
  opening := tg_op = 'UPDATE' and new.time_out is null and (old.time_out is not null or new.time_in is distinct from old.time_in);
  if opening and now() - new.time_in > longest then
    raise exception 'That session would have been open longer than % hours, the longest a session may last.', hours
      using errcode = '22023', hint = 'invalid';
  end if;
  -- A person's correction without any reason at all is refused by attendance_derive.
  if new.correction_reason is not null and (tg_op = 'INSERT' or new.correction_reason is distinct from old.correction_reason) then
    new.correction_reason := internal.visible_text(new.correction_reason);
    if new.correction_reason is null then
      raise exception 'That correction needs a reason.' using errcode = '22023', hint = 'invalid';
    end if;
  end if;
  return new;
end $$;
-- Named to fire before attendance_derive (triggers fire in name order), which then stamps the row.
create trigger attendance_bounds before insert or update on public.attendance
  for each row execute function internal.attendance_bounds();

-- Timing out after the job should have closed the session closes it where the job would have: at
-- the longest a session may last, as closed by the job.
create or replace function public.attendance_time_out() returns integer
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  closed integer;
  longest interval := internal.attendance_longest_session();
begin
  if not internal.can_open('/attendance') then
    raise exception 'Only signed-in staff can record attendance.' using errcode = '42501', hint = 'forbidden';
  end if;
  update public.attendance
     set time_out = least(now(), time_in + longest),
         status = case when now() > time_in + longest then 'auto_closed' else 'completed' end,
         auto_closed = now() > time_in + longest
   where user_id = auth.uid() and time_out is null and time_in < now();
  get diagnostics closed = row_count;
  return closed;
end $$;

-- What the client needs to show attendance as the server keeps it: the company's zone, in which
-- every session's day, times and "today" are read, the hour at which a business day starts, and the
-- longest a session may last, which the correction dialog says before Save.
create function public.attendance_rules() returns jsonb
language sql stable security definer set search_path = public, pg_temp
as $$
  select jsonb_build_object('time_zone', s.time_zone, 'day_start_hour', s.day_start_hour,
                            'longest_session_minutes', (extract(epoch from s.auto_close_after) / 60)::integer)
    from internal.attendance_settings s
$$;
revoke all on function public.attendance_rules() from public;
grant execute on function public.attendance_rules() to authenticated;
