-- The call-log read rule asked who the caller is once per row, which dominated every history and
-- search read over large logs. As sub-selects the caller's id and role are read once per query.
drop policy call_logs_read on public.call_logs;
create policy call_logs_read on public.call_logs for select to authenticated
  using (user_id = (select auth.uid()) or (select internal.is_admin()));

drop policy profiles_read on public.profiles;
create policy profiles_read on public.profiles for select to authenticated
  using (id = (select auth.uid()) or (select internal.is_admin()));

-- The live-calls board reads only the calls still going on, newest first.
create index call_logs_live_started_idx on public.call_logs (started_at desc)
  where status in ('initiating', 'ringing', 'answered', 'on_hold', 'transferring');
