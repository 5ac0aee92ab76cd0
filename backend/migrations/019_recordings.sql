-- Call recordings. The server writes the rows (from provider events, on first playback and in the
-- retention sweep); clients only read them. A super admin reads every recording, anybody else,
-- admins included, the recordings of their own calls. call_logs.recording_id stays a plain column:
-- a second foreign key between the two tables would make every un-hinted embed between them
-- ambiguous.

-- Whether the signed-in user may see what was recorded on a call: its recording and its analysis.
create function internal.can_read_call_media(p_call_id uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp
as $$
  select internal.is_super_admin()
      or exists (select 1 from public.call_logs c where c.id = p_call_id and c.user_id = auth.uid() and auth.uid() is not null)
$$;
revoke all on function internal.can_read_call_media(uuid) from public;
grant execute on function internal.can_read_call_media(uuid) to authenticated, service_role;

create table public.recordings (
  id                    uuid primary key default gen_random_uuid(),
  call_log_id           uuid not null constraint recordings_call_log_id_fkey
                        references public.call_logs (id) on delete cascade,
  -- Object name in the "call-recordings" bucket; null until the file is stored, and again once the
  -- retention sweep has deleted it.
  storage_path          text check (storage_path <> ''),
  file_size             bigint check (file_size >= 0),
  duration_seconds      integer check (duration_seconds >= 0),
  format                text check (format in ('wav', 'mp3')),
  expires_at            timestamptz,
  created_at            timestamptz not null default now(),
  provider_recording_id text constraint recordings_provider_recording_id_key unique
);
create index recordings_call_log_idx on public.recordings (call_log_id);
create index recordings_created_idx on public.recordings (created_at desc);
create index recordings_expiring_idx on public.recordings (expires_at) where storage_path is not null;

alter table public.recordings enable row level security;
grant select on public.recordings to authenticated;
create policy recordings_read on public.recordings for select to authenticated
  using (internal.can_read_call_media(call_log_id));

-- Private audio buckets without rules: no signed-in user reaches their objects through the storage
-- API; the server's functions hand out short-lived signed links instead.
insert into storage.buckets (id, public, file_size_limit) values
  ('call-recordings', false, 104857600),
  ('voicemail-audio', false, 52428800);
