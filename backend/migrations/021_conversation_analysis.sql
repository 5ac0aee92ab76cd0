-- Automated analysis of recorded calls: one analysis per call with its topics and suggested actions.
-- The server creates and processes them; readers of a call's recording read its analysis, and may
-- only record a review (the five correctable values, the corrections and the review state). No
-- transcription or language model runs locally: processing copies a result prepared beforehand
-- (internal.prepared_analyses, filled by the seed and by tests), or fails.
create table public.conversation_ai_analysis (
  id                uuid primary key default gen_random_uuid(),
  call_id           uuid not null constraint conversation_ai_analysis_call_id_key unique
                    constraint conversation_ai_analysis_call_id_fkey references public.call_logs (id) on delete cascade,
  processing_status text not null default 'queued'
                    check (processing_status in ('queued', 'transcribing', 'analyzing', 'completed', 'failed')),
  review_status     text not null default 'pending' check (review_status in ('pending', 'reviewed', 'corrected')),
  transcript        text,
  detected_language text,
  summary           text,
  outcome           text,
  disposition       text,
  primary_intent    text,
  sentiment         text,
  priority          text,
  callback_required boolean not null default false,
  callback_at       timestamptz,
  callback_reason   text,
  next_best_action  text,
  last_error        text,
  human_corrections jsonb check (human_corrections is null or jsonb_typeof(human_corrections) = 'object'),
  reviewed_by       uuid constraint conversation_ai_analysis_reviewed_by_fkey references public.profiles (id) on delete set null,
  reviewed_at       timestamptz,
  created_at        timestamptz not null default now(),
  updated_at        timestamptz not null default now()
);
create index conversation_ai_analysis_processing_idx on public.conversation_ai_analysis (updated_at)
  where processing_status in ('queued', 'transcribing', 'analyzing');

create table public.conversation_topics (
  id          uuid primary key default gen_random_uuid(),
  analysis_id uuid not null constraint conversation_topics_analysis_id_fkey
              references public.conversation_ai_analysis (id) on delete cascade,
  topic       text not null,
  confidence  double precision check (confidence between 0 and 1),
  created_at  timestamptz not null default now()
);
create index conversation_topics_analysis_idx on public.conversation_topics (analysis_id);

create table public.conversation_action_items (
  id          uuid primary key default gen_random_uuid(),
  analysis_id uuid not null constraint conversation_action_items_analysis_id_fkey
              references public.conversation_ai_analysis (id) on delete cascade,
  description text not null,
  status      text not null default 'open' check (status in ('open', 'done')),
  priority    text not null default 'normal',
  due_at      timestamptz,
  created_at  timestamptz not null default now()
);
create index conversation_action_items_analysis_idx on public.conversation_action_items (analysis_id);

-- A review is stamped with the reviewer and the time from the request, never from its body.
create function internal.conversation_ai_analysis_review() returns trigger
language plpgsql
as $$
begin
  if current_user in ('anon', 'authenticated') then
    new.reviewed_by := auth.uid();
    new.reviewed_at := now();
  end if;
  return new;
end $$;
create trigger conversation_ai_analysis_guard before update on public.conversation_ai_analysis
  for each row execute function internal.only_columns_change('summary', 'disposition', 'outcome', 'sentiment', 'priority',
                                                             'human_corrections', 'review_status', 'reviewed_by', 'reviewed_at');
create trigger conversation_ai_analysis_review before update on public.conversation_ai_analysis
  for each row execute function internal.conversation_ai_analysis_review();
create trigger conversation_ai_analysis_touch before update on public.conversation_ai_analysis
  for each row execute function internal.touch_updated_at();

alter table public.conversation_ai_analysis enable row level security;
alter table public.conversation_topics enable row level security;
alter table public.conversation_action_items enable row level security;
grant select, update on public.conversation_ai_analysis to authenticated;
grant select on public.conversation_topics, public.conversation_action_items to authenticated;
create policy conversation_ai_analysis_read on public.conversation_ai_analysis for select to authenticated
  using (internal.can_read_call_media(call_id));
create policy conversation_ai_analysis_review on public.conversation_ai_analysis for update to authenticated
  using (internal.can_read_call_media(call_id)) with check (internal.can_read_call_media(call_id));
create policy conversation_topics_read on public.conversation_topics for select to authenticated
  using (exists (select 1 from public.conversation_ai_analysis a where a.id = analysis_id));
create policy conversation_action_items_read on public.conversation_action_items for select to authenticated
  using (exists (select 1 from public.conversation_ai_analysis a where a.id = analysis_id));

-- Results prepared for a recording (the analysis columns by name, plus "topics" and "action_items")
-- or for a voicemail (its processed columns by name). Server-only.
create table internal.prepared_analyses (
  id           uuid primary key default gen_random_uuid(),
  recording_id uuid constraint prepared_analyses_recording_id_key unique
               references public.recordings (id) on delete cascade,
  voicemail_id uuid constraint prepared_analyses_voicemail_id_key unique
               references public.voicemails (id) on delete cascade,
  result       jsonb not null check (jsonb_typeof(result) = 'object'),
  check (num_nonnulls(recording_id, voicemail_id) = 1)
);
revoke all on internal.prepared_analyses from public, anon, authenticated;
grant select, insert, update, delete on internal.prepared_analyses to service_role;

create function internal.unavailable_analysis_error() returns text
language sql immutable
as $$ select 'Automatic analysis is not available on this server.'::text $$;

-- Moves one analysis a step along: queued -> transcribing -> analyzing -> completed (with the
-- prepared result of the call's latest recording that has one, replacing any earlier result and
-- review) or failed. Rows not in progress are left alone. Returns the status it left the row in
-- (null for an unknown id).
create function internal.advance_call_analysis(p_id uuid) returns text
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_status text;
  v_call uuid;
  v_result jsonb;
begin
  select processing_status, call_id into v_status, v_call from public.conversation_ai_analysis where id = p_id for update;
  if v_status is null or v_status in ('completed', 'failed') then
    return v_status;
  end if;
  if v_status <> 'analyzing' then
    v_status := case v_status when 'queued' then 'transcribing' else 'analyzing' end;
    update public.conversation_ai_analysis set processing_status = v_status where id = p_id;
    return v_status;
  end if;
  select p.result into v_result
    from internal.prepared_analyses p join public.recordings r on r.id = p.recording_id
   where r.call_log_id = v_call
   order by r.created_at desc
   limit 1;
  if v_result is not null then
    begin
      update public.conversation_ai_analysis set
        processing_status = 'completed', last_error = null,
        transcript = v_result ->> 'transcript', detected_language = v_result ->> 'detected_language',
        summary = v_result ->> 'summary', outcome = v_result ->> 'outcome', disposition = v_result ->> 'disposition',
        primary_intent = v_result ->> 'primary_intent', sentiment = v_result ->> 'sentiment', priority = v_result ->> 'priority',
        callback_required = coalesce((v_result ->> 'callback_required')::boolean, false),
        callback_at = (v_result ->> 'callback_at')::timestamptz, callback_reason = v_result ->> 'callback_reason',
        next_best_action = v_result ->> 'next_best_action',
        review_status = 'pending', human_corrections = null, reviewed_by = null, reviewed_at = null
       where id = p_id;
      delete from public.conversation_topics where analysis_id = p_id;
      delete from public.conversation_action_items where analysis_id = p_id;
      insert into public.conversation_topics (analysis_id, topic, confidence)
      select p_id, t ->> 'topic', (t ->> 'confidence')::double precision
        from jsonb_array_elements(coalesce(v_result -> 'topics', '[]')) with ordinality as e(t, n)
       order by n;
      insert into public.conversation_action_items (analysis_id, description, status, priority, due_at)
      select p_id, a ->> 'description', coalesce(a ->> 'status', 'open'), coalesce(a ->> 'priority', 'normal'),
             (a ->> 'due_at')::timestamptz
        from jsonb_array_elements(coalesce(v_result -> 'action_items', '[]')) with ordinality as e(a, n)
       order by n;
      return 'completed';
    exception when others then
      null;  -- a malformed prepared result fails the analysis like a missing one
    end;
  end if;
  update public.conversation_ai_analysis set processing_status = 'failed', last_error = internal.unavailable_analysis_error()
   where id = p_id;
  return 'failed';
end $$;

-- The same steps for a voicemail's own processing columns.
create function internal.advance_voicemail_processing(p_id uuid) returns text
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_status text;
  v_result jsonb;
begin
  select processing_status into v_status from public.voicemails where id = p_id for update;
  if v_status is null or v_status not in ('queued', 'transcribing', 'analyzing') then
    return v_status;
  end if;
  if v_status <> 'analyzing' then
    v_status := case v_status when 'queued' then 'transcribing' else 'analyzing' end;
    update public.voicemails set processing_status = v_status where id = p_id;
    return v_status;
  end if;
  select result into v_result from internal.prepared_analyses where voicemail_id = p_id;
  if v_result is not null then
    begin
      update public.voicemails set
        processing_status = 'completed', last_error = null,
        transcription_text = v_result ->> 'transcription_text',
        transcription_confidence = (v_result ->> 'transcription_confidence')::double precision,
        ai_summary = v_result ->> 'ai_summary', ai_category = v_result ->> 'ai_category',
        ai_priority = v_result ->> 'ai_priority', sentiment = v_result ->> 'sentiment',
        callback_required = coalesce((v_result ->> 'callback_required')::boolean, false),
        ai_action_items = coalesce(v_result -> 'ai_action_items', '[]')
       where id = p_id;
      return 'completed';
    exception when others then
      null;  -- a malformed prepared result fails the processing like a missing one
    end;
  end if;
  update public.voicemails set processing_status = 'failed', last_error = internal.unavailable_analysis_error() where id = p_id;
  return 'failed';
end $$;

revoke all on function internal.unavailable_analysis_error(), internal.advance_call_analysis(uuid),
  internal.advance_voicemail_processing(uuid) from public, anon, authenticated;
grant execute on function internal.unavailable_analysis_error(), internal.advance_call_analysis(uuid),
  internal.advance_voicemail_processing(uuid) to service_role;
