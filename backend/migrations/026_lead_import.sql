-- Importing leads: one row at a time ("import_lead_row") or a chunk of rows per call
-- ("import_lead_rows"), both through the same per-row steps so that they give the same answers.
-- A row's answer is "imported", "duplicate" (its contact is in the batch already), "dnc" (its number or
-- contact is on the do-not-call list) or "invalid_phone"; a row the server cannot take raises an error
-- with a message for people.

create function internal.require_lead_importer() returns void
language plpgsql stable
as $$
begin
  if not internal.is_admin() then
    raise exception 'Only admins can import leads.' using errcode = '42501';
  end if;
end $$;

create function internal.require_lead_agent(p_agent_id uuid) returns void
language plpgsql stable security definer set search_path = public, pg_temp
as $$
begin
  if p_agent_id is null
     or not exists (select 1 from public.profiles where id = p_agent_id and is_active and role = 'agent') then
    raise exception 'That agent cannot be assigned leads.' using errcode = '22023';
  end if;
end $$;

create function internal.require_lead_batch(p_batch_id uuid) returns void
language plpgsql stable security definer set search_path = public, pg_temp
as $$
begin
  if p_batch_id is null or not exists (select 1 from public.lead_batches where id = p_batch_id) then
    raise exception 'That lead batch no longer exists.' using errcode = 'P0002';
  end if;
end $$;

-- A text column of a row, refused (never cut) beyond 500 characters; blank counts as none.
create function internal.lead_text(p_value text, p_what text) returns text
language plpgsql immutable
as $$
begin
  if char_length(p_value) > 500 then
    raise exception 'That % is longer than 500 characters.', p_what using errcode = '22001';
  end if;
  return nullif(btrim(p_value), '');
end $$;

-- One row, with the caller, agent and batch already checked. p_e164 is the number to match on.
create function internal.import_one_lead(p_batch_id uuid, p_agent_id uuid, p_category_id uuid, p_e164 text,
                                         p_full_name text, p_email text, p_company text, p_extra json)
returns text
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_name text := internal.lead_text(p_full_name, 'name');
  v_email text := internal.lead_text(p_email, 'email address');
  v_company text := internal.lead_text(p_company, 'company name');
  v_extra json := coalesce(p_extra, '{}'::json);
  v_contact public.contacts;
begin
  if json_typeof(v_extra) <> 'object' then
    raise exception 'That row''s extra data is not a set of named values.' using errcode = '22023';
  end if;
  if octet_length(v_extra::text) > 65536 then
    raise exception 'That row''s extra data is larger than 64 KB.' using errcode = '22001';
  end if;
  if p_e164 is null then
    return 'invalid_phone';
  end if;
  if exists (select 1 from public.dnc_list where phone_number = p_e164) then
    return 'dnc';
  end if;

  select * into v_contact from public.contacts
   where phone_primary_e164 = p_e164 or phone_mobile_e164 = p_e164 or phone_alt_e164 = p_e164
   order by case when phone_primary_e164 = p_e164 then 0 when phone_mobile_e164 = p_e164 then 1 else 2 end,
            created_at, id
   limit 1;
  if found then
    if v_contact.is_dnc or v_contact.status = 'dnc' then
      return 'dnc';
    end if;
    if exists (select 1 from public.leads where batch_id = p_batch_id and contact_id = v_contact.id) then
      return 'duplicate';
    end if;
    -- A known contact keeps what it has; the sheet only fills its blanks.
    update public.contacts set
      full_name = case when coalesce(btrim(full_name), '') = '' then coalesce(v_name, full_name) else full_name end,
      email = case when coalesce(btrim(email), '') = '' then coalesce(v_email, email) else email end,
      company = case when coalesce(btrim(company), '') = '' then coalesce(v_company, company) else company end
     where id = v_contact.id
       and ((coalesce(btrim(full_name), '') = '' and v_name is not null)
         or (coalesce(btrim(email), '') = '' and v_email is not null)
         or (coalesce(btrim(company), '') = '' and v_company is not null));
  else
    insert into public.contacts (full_name, email, company, phone_primary, source)
    values (v_name, v_email, v_company, p_e164, 'Lead import')
    on conflict on constraint contacts_primary_e164_key do nothing
    returning * into v_contact;
    if v_contact.id is null then
      -- Created meanwhile by someone else: take that one.
      select * into v_contact from public.contacts where phone_primary_e164 = p_e164;
      if v_contact.is_dnc or v_contact.status = 'dnc' then
        return 'dnc';
      end if;
    end if;
  end if;

  insert into public.leads (batch_id, contact_id, assigned_agent_id, category_id, extra_data)
  values (p_batch_id, v_contact.id, p_agent_id, p_category_id, v_extra)
  on conflict on constraint leads_batch_id_contact_id_key do nothing;
  return case when found then 'imported' else 'duplicate' end;
end $$;

create function public.import_lead_row(p_batch_id uuid, p_agent_id uuid, p_category_id uuid, p_phone text,
                                       p_full_name text, p_email text, p_company text, p_extra json)
returns text
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  perform internal.require_lead_importer();
  perform internal.require_lead_agent(p_agent_id);
  perform internal.require_lead_batch(p_batch_id);
  return internal.import_one_lead(p_batch_id, p_agent_id, p_category_id, internal.to_e164(p_phone),
                                  p_full_name, p_email, p_company, p_extra);
end $$;

-- The answers of each chunk, so that a chunk sent again (its answer was lost on the way) writes
-- nothing and answers as the first time.
create table internal.lead_import_chunks (
  batch_id   uuid not null references public.lead_batches (id) on delete cascade,
  position   integer not null,
  answer     json not null,
  created_at timestamptz not null default now(),
  primary key (batch_id, position)
);

-- Up to 1,000 rows ({phone, phone_e164, full_name, email, company, extra_data}) assigned round-robin
-- over p_agent_ids from p_turn on; the turn moves only for an imported row. Each row runs in its own
-- subtransaction: a failing row is answered {code, message, details} and the others go on.
-- Answers {"answers": [...one per row...], "turn": the turn after the chunk}.
create function public.import_lead_rows(p_batch_id uuid, p_position integer, p_agent_ids uuid[], p_turn integer,
                                        p_category_id uuid, p_rows json)
returns json
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_stored json;
  v_agents uuid[] := coalesce(p_agent_ids, '{}');
  v_count integer := coalesce(cardinality(p_agent_ids), 0);
  v_turn integer := p_turn;
  v_answers json[] := '{}';
  v_row json;
  v_answer text;
  v_e164 text;
  v_agent uuid;
  v_result json;
  v_state text;
  v_message text;
  v_detail text;
begin
  perform internal.require_lead_importer();
  if p_position is null or p_position < 0 or p_turn is null or p_turn < 0 then
    raise exception 'That chunk position or turn is not a whole number from 0.' using errcode = '22023';
  end if;
  if p_rows is null or json_typeof(p_rows) <> 'array' then
    raise exception 'That chunk has no list of rows.' using errcode = '22023';
  end if;
  if json_array_length(p_rows) > 1000 then
    raise exception 'That chunk has more than 1,000 rows.' using errcode = '22023';
  end if;
  if v_count = 0 then
    raise exception 'Select at least one agent to assign the leads to.' using errcode = '22023';
  end if;
  foreach v_agent in array v_agents loop
    perform internal.require_lead_agent(v_agent);
  end loop;
  perform internal.require_lead_batch(p_batch_id);

  -- One writer per chunk: a repeat waits for the first and then finds its answer.
  perform pg_advisory_xact_lock(hashtext(p_batch_id::text), p_position);
  select answer into v_stored from internal.lead_import_chunks where batch_id = p_batch_id and position = p_position;
  if found then
    return v_stored;
  end if;

  for v_row in select value from json_array_elements(p_rows) loop
    begin
      v_e164 := case when json_typeof(v_row) = 'object' then v_row ->> 'phone_e164' end;
      if v_e164 is null or v_e164 !~ '^\+[1-9][0-9]{6,14}$' then
        v_e164 := internal.to_e164(case when json_typeof(v_row) = 'object' then v_row ->> 'phone' end);
      end if;
      v_answer := internal.import_one_lead(
        p_batch_id, v_agents[1 + v_turn % v_count], p_category_id, v_e164,
        case when json_typeof(v_row) = 'object' then v_row ->> 'full_name' end,
        case when json_typeof(v_row) = 'object' then v_row ->> 'email' end,
        case when json_typeof(v_row) = 'object' then v_row ->> 'company' end,
        case when json_typeof(v_row) = 'object' and json_typeof(v_row -> 'extra_data') <> 'null' then v_row -> 'extra_data' end);
      if v_answer = 'imported' then
        v_turn := v_turn + 1;
      end if;
      v_answers := v_answers || to_json(v_answer);
    exception when others then
      get stacked diagnostics v_state = returned_sqlstate, v_message = message_text, v_detail = pg_exception_detail;
      v_answers := v_answers || json_build_object('code', v_state, 'message', v_message, 'details', nullif(v_detail, ''));
    end;
  end loop;

  v_result := json_build_object('answers', array_to_json(v_answers), 'turn', v_turn);
  insert into internal.lead_import_chunks (batch_id, position, answer) values (p_batch_id, p_position, v_result);
  return v_result;
end $$;

-- The batch name of the contact's newest lead that the caller can see, or null.
create function public.lead_source_for_contact(p_contact_id uuid) returns text
language sql stable security invoker
as $$
  select b.name
    from public.leads l left join public.lead_batches b on b.id = l.batch_id
   where l.contact_id = p_contact_id
   order by l.created_at desc, l.id desc
   limit 1
$$;

-- Every tag on the contacts the caller can see, once each, in character-code order.
create function public.contact_tags() returns text[]
language sql stable security invoker
as $$
  select coalesce(array_agg(t.tag order by t.tag collate "C"), '{}')
    from (select distinct unnest(c.tags) as tag from public.contacts c) t
$$;

grant execute on function internal.require_lead_importer(), internal.require_lead_agent(uuid),
  internal.require_lead_batch(uuid), internal.lead_text(text, text),
  internal.import_one_lead(uuid, uuid, uuid, text, text, text, text, json) to service_role;
revoke all on function internal.require_lead_importer(), internal.require_lead_agent(uuid),
  internal.require_lead_batch(uuid), internal.lead_text(text, text),
  internal.import_one_lead(uuid, uuid, uuid, text, text, text, text, json) from public, anon, authenticated;
grant execute on function public.import_lead_row(uuid, uuid, uuid, text, text, text, text, json),
  public.import_lead_rows(uuid, integer, uuid[], integer, uuid, json),
  public.lead_source_for_contact(uuid), public.contact_tags() to authenticated;
