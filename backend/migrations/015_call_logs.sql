-- One row per call, created and moved along by the server (the softphone's functions and the
-- provider's call events), never written by clients. The provider's ids and the client's own id
-- for the call let either side find the row.
create table public.call_logs (
  id                     uuid primary key default gen_random_uuid(),
  telnyx_call_control_id text constraint call_logs_telnyx_call_control_id_key unique,
  direction              text not null default 'outbound' check (direction in ('inbound', 'outbound')),
  from_number            text,
  to_number              text,
  status                 text not null default 'initiating'
                         check (status in ('initiating', 'ringing', 'answered', 'on_hold', 'transferring', 'voicemail',
                                           'completed', 'busy', 'no_answer', 'failed', 'canceled', 'rejected')),
  started_at             timestamptz not null default now(),
  answered_at            timestamptz,
  ended_at               timestamptz,
  duration_seconds       integer check (duration_seconds >= 0),
  talk_time_seconds      integer check (talk_time_seconds >= 0),
  is_recorded            boolean not null default false,
  recording_id           uuid,
  disposition            text,
  notes                  text,
  hangup_cause           text,
  cost                   numeric(12, 4),
  contact_id             uuid references public.contacts (id) on delete set null,
  user_id                uuid constraint call_logs_user_id_fkey references public.profiles (id) on delete set null,
  booking_id             uuid references public.bookings (id) on delete set null,
  client_call_id         uuid constraint call_logs_client_call_id_key unique,
  telnyx_call_id         text,
  telnyx_session_id      text,
  telnyx_leg_id          text,
  created_at             timestamptz not null default now(),
  updated_at             timestamptz not null default now()
);
create index call_logs_user_started_idx on public.call_logs (user_id, started_at desc);
create index call_logs_started_idx on public.call_logs (started_at desc);
create index call_logs_telnyx_call_id_idx on public.call_logs (telnyx_call_id);
create trigger call_logs_touch before update on public.call_logs
  for each row execute function internal.touch_updated_at();

alter table public.call_logs enable row level security;
grant select on public.call_logs to authenticated;
create policy call_logs_read on public.call_logs for select to authenticated
  using (user_id = auth.uid() or internal.is_admin());
select realtime.publish('public.call_logs');

-- Telephony settings, one row. The key flags mirror the server secrets (kept by the gateway);
-- default_caller_id is the shared line calls go out on when the caller has no number of their own.
create table public.telnyx_settings (
  id                uuid primary key default gen_random_uuid(),
  default_caller_id text check (default_caller_id ~ '^\+[1-9][0-9]{6,14}$'),
  api_key_set       boolean not null default false,
  api_key_last_four text,
  webhook_key_set   boolean not null default false,
  updated_at        timestamptz not null default now()
);
create trigger telnyx_settings_touch before update on public.telnyx_settings
  for each row execute function internal.touch_updated_at();
alter table public.telnyx_settings enable row level security;
grant select on public.telnyx_settings to authenticated;
grant update (default_caller_id) on public.telnyx_settings to authenticated;
create policy telnyx_settings_read on public.telnyx_settings for select to authenticated
  using (internal.is_super_admin());
create policy telnyx_settings_update on public.telnyx_settings for update to authenticated
  using (internal.is_super_admin()) with check (internal.is_super_admin());
insert into public.telnyx_settings default values;
