-- A correction writes whatever times a supervisor picks, so it is held to what a real session can be:
-- it ends after it began (already checked by attendance_derive), nothing of it lies in the future (a
-- desk whose clock runs a few minutes ahead still gets through), and it lasts no longer than the job
-- lets a forgotten session stay open. The sessions' own procedures write the server's time and the
-- job writes time in + that limit, so only a client's update needs the check. It looks at the row a
-- correction leaves behind: rows that broke these rules before still read, and any correction that
-- makes them sound again goes through.

-- The longest a session may last; the settings are not readable by the callers themselves.
create function internal.attendance_longest_session() returns interval
language sql stable security definer set search_path = public, pg_temp
as $$ select s.auto_close_after from internal.attendance_settings s $$;
revoke all on function internal.attendance_longest_session() from public;
grant execute on function internal.attendance_longest_session() to authenticated, service_role;

create function internal.attendance_correction_bounds() returns trigger
language plpgsql
as $$
declare
  skew constant interval := interval '5 minutes';
  longest interval;
begin
  if not internal.is_request_role() then
    return new;
  end if;
  if new.time_in > now() + skew then
    raise exception 'That time in is in the future.' using errcode = '22023';
  end if;
  if new.time_out > now() + skew then
    raise exception 'That time out is in the future.' using errcode = '22023';
  end if;
  longest := internal.attendance_longest_session();
  if new.time_out - new.time_in > longest then
    raise exception 'That shift is longer than % hours, the longest a session may last.',
      trim_scale(round(extract(epoch from longest) / 3600, 2)) using errcode = '22023';
  end if;
  return new;
end $$;
-- Named to fire before attendance_derive (triggers fire in name order), which then stamps the row.
create trigger attendance_correction_bounds before update on public.attendance
  for each row execute function internal.attendance_correction_bounds();
