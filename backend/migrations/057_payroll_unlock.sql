-- The payroll passcode now guards the data, not only the pages: a right passcode unlocks payroll for
-- the session that entered it (the session id of its access token) until the unlock expires, and the
-- payroll pages' reads and writes need that unlock. An employee's own released payslips do not.
create table internal.payroll_unlocks (
  session_id uuid primary key references auth.sessions (id) on delete cascade,
  user_id    uuid not null references auth.users (id) on delete cascade,
  expires_at timestamptz not null
);
grant select, insert, update, delete on internal.payroll_unlocks to service_role;

-- The session of the request's access token, or null.
create function internal.request_session_id() returns uuid
language sql stable
as $$
  select case when auth.jwt() ->> 'session_id' ~* '^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$'
              then (auth.jwt() ->> 'session_id')::uuid end
$$;

-- Whether the caller's session has entered the payroll passcode and the unlock still holds.
create function internal.payroll_unlocked() returns boolean
language sql stable security definer set search_path = public, pg_temp
as $$
  select exists (select 1 from internal.payroll_unlocks
                  where session_id = internal.request_session_id() and user_id = auth.uid() and expires_at > now())
$$;
revoke all on function internal.request_session_id(), internal.payroll_unlocked() from public;
grant execute on function internal.request_session_id(), internal.payroll_unlocked() to authenticated, service_role;

-- The payroll pages: super admins with an unlocked session.
create function internal.payroll_manager() returns boolean
language sql stable
as $$ select internal.is_super_admin() and internal.payroll_unlocked() $$;
revoke all on function internal.payroll_manager() from public;
grant execute on function internal.payroll_manager() to authenticated, service_role;

alter policy pay_periods_read on public.pay_periods
  using ((select internal.payroll_manager()) or internal.payroll_period_released_to_me(id));
alter policy payroll_runs_read on public.payroll_runs
  using ((select internal.payroll_manager()) or internal.payroll_run_released_to_me(id));
alter policy payroll_runs_write on public.payroll_runs
  using ((select internal.payroll_manager())) with check ((select internal.payroll_manager()));
alter policy payroll_items_read on public.payroll_items
  using ((select internal.payroll_manager()) or (user_id = (select auth.uid()) and internal.payroll_run_released(run_id)));
alter policy payroll_items_write on public.payroll_items
  using ((select internal.payroll_manager())) with check ((select internal.payroll_manager()));
