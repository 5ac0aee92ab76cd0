-- Row-level security: authorization lives here, the gateway only sets role and claims.
grant select on public.profiles, public.phone_numbers, public.bookings, public.sms_threads,
  public.device_push_tokens to authenticated;
grant insert, update, delete on public.profiles, public.phone_numbers to authenticated;
grant insert, update, delete on public.bookings, public.sms_threads, public.device_push_tokens to authenticated;
grant select on public.feature_permissions to anon, authenticated;
grant insert, update, delete on public.feature_permissions to authenticated;

alter table public.profiles enable row level security;
alter table public.phone_numbers enable row level security;
alter table public.feature_permissions enable row level security;
alter table public.device_push_tokens enable row level security;
alter table public.bookings enable row level security;
alter table public.sms_threads enable row level security;

create policy profiles_read on public.profiles for select to authenticated
  using (id = auth.uid() or internal.is_admin());
create policy profiles_update_own on public.profiles for update to authenticated
  using (id = auth.uid() or internal.is_super_admin())
  with check (id = auth.uid() or internal.is_super_admin());
create policy profiles_insert on public.profiles for insert to authenticated
  with check (internal.is_super_admin());
create policy profiles_delete on public.profiles for delete to authenticated
  using (internal.is_super_admin());

create policy phone_numbers_read on public.phone_numbers for select to authenticated
  using (internal.is_admin() or assigned_to = auth.uid() or id = internal.assigned_number_id());
create policy phone_numbers_write on public.phone_numbers for all to authenticated
  using (internal.is_super_admin()) with check (internal.is_super_admin());

create policy feature_permissions_read on public.feature_permissions for select to anon, authenticated
  using (true);
create policy feature_permissions_write on public.feature_permissions for all to authenticated
  using (internal.is_super_admin()) with check (internal.is_super_admin());

create policy device_push_tokens_own on public.device_push_tokens for all to authenticated
  using (user_id = auth.uid()) with check (user_id = auth.uid());

create policy bookings_read on public.bookings for select to authenticated
  using (agent_id = auth.uid() or internal.is_admin());
create policy bookings_write on public.bookings for all to authenticated
  using (agent_id = auth.uid() or internal.is_admin())
  with check (agent_id = auth.uid() or internal.is_admin());

create policy sms_threads_read on public.sms_threads for select to authenticated
  using (assigned_to = auth.uid() or internal.is_admin());
create policy sms_threads_write on public.sms_threads for all to authenticated
  using (assigned_to = auth.uid() or internal.is_admin())
  with check (assigned_to = auth.uid() or internal.is_admin());
