-- Voicemail messages and their audit trail. The server writes the messages and their processed
-- results; staff read the messages they work (supervisors all, anybody else those assigned to them)
-- and change only their workflow flags. Each change the application makes is followed by an event.

-- Refuses, for request roles, an update that changes any column but those named as the trigger's
-- arguments. The server's own writes (service role, owner) are not limited.
create function internal.only_columns_change() returns trigger
language plpgsql
as $$
begin
  if current_user not in ('anon', 'authenticated') then
    return new;
  end if;
  if (to_jsonb(new) - tg_argv) is distinct from (to_jsonb(old) - tg_argv) then
    raise exception 'Only % can be changed here.', array_to_string(tg_argv, ', ') using errcode = '42501';
  end if;
  return new;
end $$;

create table public.voicemails (
  id                       uuid primary key default gen_random_uuid(),
  from_number              text,
  to_number                text,
  status                   text not null default 'new' check (status in ('new', 'completed', 'archived')),
  is_read                  boolean not null default false,
  read_at                  timestamptz,
  is_archived              boolean not null default false,
  archived_at              timestamptz,
  callback_required        boolean not null default false,
  transcription_text       text,
  transcription_confidence double precision check (transcription_confidence between 0 and 1),
  ai_summary               text,
  ai_category              text,
  ai_priority              text,
  sentiment                text,
  ai_action_items          jsonb not null default '[]' check (jsonb_typeof(ai_action_items) = 'array'),
  -- {"id", "name"} of contact_id, kept by trigger: the realtime stream of this table carries no embeds.
  contacts                 jsonb,
  contact_id               uuid constraint voicemails_contact_id_fkey references public.contacts (id) on delete set null,
  assigned_to              uuid constraint voicemails_assigned_to_fkey references public.profiles (id) on delete set null,
  call_log_id              uuid constraint voicemails_call_log_id_fkey references public.call_logs (id) on delete set null,
  -- Object name in the "voicemail-audio" bucket; null when the message has no audio.
  storage_path             text check (storage_path <> ''),
  duration_seconds         integer check (duration_seconds >= 0),
  content_type             text,
  -- Automated processing: pending (never asked), queued, transcribing, analyzing, then completed or
  -- failed (with last_error). The server moves it; "process-conversation-ai" queues it again.
  processing_status        text not null default 'pending'
                           check (processing_status in ('pending', 'queued', 'transcribing', 'analyzing', 'completed', 'failed')),
  last_error               text,
  created_at               timestamptz not null default now(),
  updated_at               timestamptz not null default now()
);
create index voicemails_created_idx on public.voicemails (created_at desc);
create index voicemails_assigned_idx on public.voicemails (assigned_to, created_at desc);
create index voicemails_processing_idx on public.voicemails (updated_at)
  where processing_status in ('queued', 'transcribing', 'analyzing');

create function internal.voicemails_contact() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  new.contacts := (select jsonb_build_object('id', c.id, 'name', c.full_name) from public.contacts c where c.id = new.contact_id);
  return new;
end $$;
create trigger voicemails_contact before insert or update of contact_id on public.voicemails
  for each row execute function internal.voicemails_contact();
create trigger voicemails_guard before update on public.voicemails
  for each row execute function internal.only_columns_change('is_read', 'read_at', 'status', 'is_archived', 'archived_at');
create trigger voicemails_touch before update on public.voicemails
  for each row execute function internal.touch_updated_at();

-- A renamed contact is renamed on its messages too.
create function internal.contacts_rename_voicemails() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  update public.voicemails set contacts = jsonb_build_object('id', new.id, 'name', new.full_name)
   where contact_id = new.id and contacts is distinct from jsonb_build_object('id', new.id, 'name', new.full_name);
  return null;
end $$;
create trigger contacts_rename_voicemails after update of full_name on public.contacts
  for each row execute function internal.contacts_rename_voicemails();

create function internal.can_work_voicemail(p_assigned_to uuid) returns boolean
language sql stable
as $$ select internal.is_admin() or (p_assigned_to = auth.uid() and internal.app_role() is not null) $$;
revoke all on function internal.can_work_voicemail(uuid) from public;
grant execute on function internal.can_work_voicemail(uuid) to authenticated, service_role;

alter table public.voicemails enable row level security;
grant select, update on public.voicemails to authenticated;
create policy voicemails_read on public.voicemails for select to authenticated
  using (internal.can_work_voicemail(assigned_to));
create policy voicemails_update on public.voicemails for update to authenticated
  using (internal.can_work_voicemail(assigned_to)) with check (internal.can_work_voicemail(assigned_to));
select realtime.publish('public.voicemails');

create table public.voicemail_events (
  id           uuid primary key default gen_random_uuid(),
  voicemail_id uuid not null constraint voicemail_events_voicemail_id_fkey references public.voicemails (id) on delete cascade,
  event_type   text not null check (event_type ~ '^[a-z][a-z0-9_]*$'),
  performed_by uuid constraint voicemail_events_performed_by_fkey references public.profiles (id) on delete set null,
  created_at   timestamptz not null default now()
);
create index voicemail_events_voicemail_idx on public.voicemail_events (voicemail_id, created_at);

-- Who did it and when come from the request, never from its body.
create function internal.voicemail_events_stamp() returns trigger
language plpgsql
as $$
begin
  if current_user in ('anon', 'authenticated') then
    new.performed_by := auth.uid();
    new.created_at := now();
  end if;
  return new;
end $$;
create trigger voicemail_events_stamp before insert on public.voicemail_events
  for each row execute function internal.voicemail_events_stamp();

-- Events are written for messages the caller can read (the policy's subquery sees only those) and
-- read by super admins. Nobody changes or removes them.
alter table public.voicemail_events enable row level security;
grant select, insert on public.voicemail_events to authenticated;
create policy voicemail_events_insert on public.voicemail_events for insert to authenticated
  with check (exists (select 1 from public.voicemails v where v.id = voicemail_id));
create policy voicemail_events_read on public.voicemail_events for select to authenticated
  using (internal.is_super_admin());
