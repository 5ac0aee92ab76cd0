-- Recordings and voicemail messages the provider reports on real calls. The voice webhook stores the
-- audio and calls these procedures in the same transaction; a provider recording is stored once,
-- however often its event comes.

alter table public.voicemails
  add column provider_recording_id text constraint voicemails_provider_recording_id_key unique;

-- The call log an event names: by the softphone's client call id, else by the call-control id.
create function internal.call_of_event(p_event jsonb) returns public.call_logs
language plpgsql stable security definer set search_path = public, pg_temp
as $$
declare
  v_call public.call_logs;
begin
  if p_event ->> 'client_call_id' is not null then
    select * into v_call from public.call_logs where client_call_id = (p_event ->> 'client_call_id')::uuid;
  end if;
  if v_call.id is null and p_event ->> 'call_control_id' is not null then
    select * into v_call from public.call_logs where telnyx_call_control_id = p_event ->> 'call_control_id';
  end if;
  return v_call;
end $$;

-- A call's recording, kept for the retention the telephony settings give (90 days without them).
-- False, and nothing written, for an unknown call or a recording stored before.
create function internal.save_call_recording(p_id uuid, p_event jsonb, p_path text, p_size bigint, p_format text)
returns boolean
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_call public.call_logs := internal.call_of_event(p_event);
  v_retention integer := coalesce((select recording_retention_days from public.telnyx_settings limit 1), 90);
begin
  if v_call.id is null then
    return false;
  end if;
  insert into public.recordings (id, call_log_id, storage_path, file_size, duration_seconds, format, expires_at,
                                 provider_recording_id)
  values (p_id, v_call.id, p_path, p_size,
          internal.whole_seconds((p_event ->> 'recording_started_at')::timestamptz, (p_event ->> 'recording_ended_at')::timestamptz),
          p_format, now() + make_interval(days => v_retention), p_event ->> 'recording_id')
  on conflict (provider_recording_id) do nothing;
  if not found then
    return false;
  end if;
  update public.call_logs set is_recorded = true, recording_id = p_id where id = v_call.id;
  return true;
end $$;

-- The message a caller left after their call went to voicemail, for the call's agent, queued for the
-- automated processing. False, and nothing written, for an unknown call or a message stored before.
create function internal.save_voicemail(p_id uuid, p_event jsonb, p_path text, p_content_type text)
returns boolean
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_call public.call_logs := internal.call_of_event(p_event);
begin
  if v_call.id is null then
    return false;
  end if;
  insert into public.voicemails (id, from_number, to_number, contact_id, assigned_to, call_log_id, storage_path,
                                 duration_seconds, content_type, provider_recording_id, processing_status)
  values (p_id, v_call.from_number, v_call.to_number, v_call.contact_id, v_call.user_id, v_call.id, p_path,
          internal.whole_seconds((p_event ->> 'recording_started_at')::timestamptz, (p_event ->> 'recording_ended_at')::timestamptz),
          p_content_type, p_event ->> 'recording_id', 'queued')
  on conflict (provider_recording_id) do nothing;
  return found;
end $$;

revoke all on function internal.call_of_event(jsonb), internal.save_call_recording(uuid, jsonb, text, bigint, text),
  internal.save_voicemail(uuid, jsonb, text, text) from public, anon, authenticated;
grant execute on function internal.call_of_event(jsonb), internal.save_call_recording(uuid, jsonb, text, bigint, text),
  internal.save_voicemail(uuid, jsonb, text, text) to service_role;
