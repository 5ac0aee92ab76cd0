-- Booking categories as far as lead batches need them (name and colour to pick one by), and the
-- message log that contact timelines read.

create table public.booking_categories (
  id         uuid primary key default gen_random_uuid(),
  name       text not null check (btrim(name) <> '' and char_length(name) <= 200),
  color      text not null default '#0F6CBD' check (color ~ '^#[0-9A-Fa-f]{6}$'),
  is_active  boolean not null default true,
  sort_order integer not null default 0,
  created_at timestamptz not null default now()
);

alter table public.booking_categories enable row level security;
grant select, insert, update, delete on public.booking_categories to authenticated;
create policy booking_categories_read on public.booking_categories for select to authenticated using (internal.is_staff());
create policy booking_categories_write on public.booking_categories for all to authenticated
  using (internal.is_super_admin()) with check (internal.is_super_admin());
select realtime.publish('public.booking_categories');

create table public.sms_logs (
  id          uuid primary key default gen_random_uuid(),
  thread_id   uuid constraint sms_logs_thread_id_fkey references public.sms_threads (id) on delete set null,
  contact_id  uuid constraint sms_logs_contact_id_fkey references public.contacts (id) on delete set null,
  user_id     uuid constraint sms_logs_user_id_fkey references public.profiles (id) on delete set null,
  direction   text not null check (direction in ('inbound', 'outbound')),
  from_number text,
  to_number   text,
  body        text not null default '',
  status      text not null default 'queued',
  created_at  timestamptz not null default now()
);
create index sms_logs_contact_idx on public.sms_logs (contact_id, created_at desc) where contact_id is not null;
create index sms_logs_thread_idx on public.sms_logs (thread_id, created_at desc);
create index sms_logs_user_idx on public.sms_logs (user_id, created_at desc);

-- Supervisors see and write every message, agents their own; only super admins delete.
alter table public.sms_logs enable row level security;
grant select, insert, update, delete on public.sms_logs to authenticated;
create policy sms_logs_read on public.sms_logs for select to authenticated
  using (internal.is_admin() or (user_id = auth.uid() and internal.is_staff()));
create policy sms_logs_insert on public.sms_logs for insert to authenticated
  with check (internal.is_admin() or (user_id = auth.uid() and internal.is_staff()));
create policy sms_logs_update on public.sms_logs for update to authenticated
  using (internal.is_admin() or (user_id = auth.uid() and internal.is_staff()))
  with check (internal.is_admin() or (user_id = auth.uid() and internal.is_staff()));
create policy sms_logs_delete on public.sms_logs for delete to authenticated using (internal.is_super_admin());
select realtime.publish('public.sms_logs');
