-- A chunk of leads is imported with a few set-wide statements instead of a dozen statements per row:
-- the answers and assignments are the ones the rows would get one by one, in order. Should anything
-- unexpected fail, the chunk falls back to the row-by-row steps, each row in its own subtransaction.

-- Why the server refuses a row (code, message), or nothing: the one place these texts live.
create function internal.lead_row_problem(p_full_name text, p_email text, p_company text, p_extra json,
                                          out code text, out message text)
language sql immutable
as $$
  select p.code, p.message
    from (values (1, char_length(p_full_name) > 500, '22001', 'That name is longer than 500 characters.'),
                 (2, char_length(p_email) > 500, '22001', 'That email address is longer than 500 characters.'),
                 (3, char_length(p_company) > 500, '22001', 'That company name is longer than 500 characters.'),
                 (4, json_typeof(coalesce(p_extra, '{}')) <> 'object', '22023', 'That row''s extra data is not a set of named values.'),
                 (5, octet_length(coalesce(p_extra, '{}')::text) > 65536, '22001', 'That row''s extra data is larger than 64 KB.'))
         as p(rank, failed, code, message)
   where p.failed
   order by p.rank
   limit 1
$$;

create or replace function internal.import_one_lead(p_batch_id uuid, p_agent_id uuid, p_category_id uuid, p_e164 text,
                                                    p_full_name text, p_email text, p_company text, p_extra json)
returns text
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_name text := nullif(btrim(p_full_name), '');
  v_email text := nullif(btrim(p_email), '');
  v_company text := nullif(btrim(p_company), '');
  v_extra json := coalesce(p_extra, '{}'::json);
  v_problem record;
  v_contact public.contacts;
begin
  select * into v_problem from internal.lead_row_problem(p_full_name, p_email, p_company, v_extra);
  if v_problem.code is not null then
    raise exception '%', v_problem.message using errcode = v_problem.code;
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

drop function internal.lead_text(text, text);

-- The chunk's e164: the client's when it has the shape, else the server's reading of the phone.
create function internal.lead_row_e164(p_row json) returns text
language sql immutable
as $$
  select case when json_typeof(p_row) <> 'object' then null
              when p_row ->> 'phone_e164' ~ '^\+[1-9][0-9]{6,14}$' then p_row ->> 'phone_e164'
              else internal.to_e164(p_row ->> 'phone') end
$$;

-- The whole chunk at once, with the caller, agents and batch already checked. Raises when the rows
-- cannot be taken in one go (a contact created meanwhile by another import), so that the caller falls
-- back to the row-by-row steps.
create function internal.import_lead_set(p_batch_id uuid, p_agents uuid[], p_turn integer, p_category_id uuid, p_rows json)
returns json
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_imported integer;
  v_written integer;
begin
  if to_regclass('pg_temp.lead_chunk') is not null then
    drop table pg_temp.lead_chunk;
  end if;
  create temp table lead_chunk on commit drop as
  select r.idx::integer as idx,
         internal.lead_row_e164(r.value) as e164,
         case when json_typeof(r.value) = 'object' then r.value ->> 'full_name' end as full_name,
         case when json_typeof(r.value) = 'object' then r.value ->> 'email' end as email,
         case when json_typeof(r.value) = 'object' then r.value ->> 'company' end as company,
         coalesce(case when json_typeof(r.value) = 'object' and json_typeof(r.value -> 'extra_data') <> 'null'
                       then r.value -> 'extra_data' end, '{}'::json) as extra,
         null::text as code, null::text as message, null::text as answer,
         null::uuid as contact_id, null::uuid as agent
    from json_array_elements(p_rows) with ordinality r(value, idx);

  update lead_chunk c set code = p.code, message = p.message
    from lead_chunk x cross join lateral internal.lead_row_problem(x.full_name, x.email, x.company, x.extra) p
   where x.idx = c.idx and p.code is not null;
  update lead_chunk set answer = 'invalid_phone' where code is null and e164 is null;
  update lead_chunk c set answer = 'dnc'
   where code is null and answer is null and exists (select 1 from public.dnc_list d where d.phone_number = c.e164);

  -- The contact of each number, as the row-by-row steps find it.
  update lead_chunk c set contact_id = (
    select k.id from public.contacts k
     where k.phone_primary_e164 = c.e164 or k.phone_mobile_e164 = c.e164 or k.phone_alt_e164 = c.e164
     order by case when k.phone_primary_e164 = c.e164 then 0 when k.phone_mobile_e164 = c.e164 then 1 else 2 end,
              k.created_at, k.id
     limit 1)
   where code is null and answer is null;
  update lead_chunk c set answer = 'dnc'
    from public.contacts k
   where k.id = c.contact_id and c.answer is null and c.code is null and (k.is_dnc or k.status = 'dnc');
  update lead_chunk c set answer = 'duplicate'
   where code is null and answer is null and contact_id is not null
     and exists (select 1 from public.leads l where l.batch_id = p_batch_id and l.contact_id = c.contact_id);
  -- Later rows of a contact (or of a new number) already taken by an earlier row of the chunk.
  update lead_chunk c set answer = 'duplicate'
    from (select idx, row_number() over (partition by contact_id, case when contact_id is null then e164 end order by idx) as nth
            from lead_chunk where code is null and answer is null) t
   where t.idx = c.idx and t.nth > 1;
  update lead_chunk c set answer = 'imported', agent = p_agents[1 + (p_turn + t.rank - 1) % cardinality(p_agents)]
    from (select idx, row_number() over (order by idx)::integer as rank from lead_chunk where code is null and answer is null) t
   where t.idx = c.idx;
  select count(*) into v_imported from lead_chunk where answer = 'imported';

  update public.contacts k set
    full_name = case when coalesce(btrim(k.full_name), '') = '' then coalesce(nullif(btrim(c.full_name), ''), k.full_name) else k.full_name end,
    email = case when coalesce(btrim(k.email), '') = '' then coalesce(nullif(btrim(c.email), ''), k.email) else k.email end,
    company = case when coalesce(btrim(k.company), '') = '' then coalesce(nullif(btrim(c.company), ''), k.company) else k.company end
    from lead_chunk c
   where c.answer = 'imported' and c.contact_id = k.id
     and ((coalesce(btrim(k.full_name), '') = '' and nullif(btrim(c.full_name), '') is not null)
       or (coalesce(btrim(k.email), '') = '' and nullif(btrim(c.email), '') is not null)
       or (coalesce(btrim(k.company), '') = '' and nullif(btrim(c.company), '') is not null));

  with created as (
    insert into public.contacts (full_name, email, company, phone_primary, source)
    select nullif(btrim(full_name), ''), nullif(btrim(email), ''), nullif(btrim(company), ''), e164, 'Lead import'
      from lead_chunk where answer = 'imported' and contact_id is null order by idx
    on conflict on constraint contacts_primary_e164_key do nothing
    returning id, phone_primary_e164)
  update lead_chunk c set contact_id = created.id from created
   where c.answer = 'imported' and c.contact_id is null and c.e164 = created.phone_primary_e164;
  if exists (select 1 from lead_chunk where answer = 'imported' and contact_id is null) then
    raise exception 'A contact of this chunk was created meanwhile.' using errcode = '40001';
  end if;

  insert into public.leads (batch_id, contact_id, assigned_agent_id, category_id, extra_data)
  select p_batch_id, contact_id, agent, p_category_id, extra from lead_chunk where answer = 'imported' order by idx
  on conflict on constraint leads_batch_id_contact_id_key do nothing;
  get diagnostics v_written = row_count;
  if v_written <> v_imported then
    raise exception 'A lead of this chunk was created meanwhile.' using errcode = '40001';
  end if;

  return json_build_object(
    'answers', coalesce((select json_agg(case when code is not null
                                              then json_build_object('code', code, 'message', message, 'details', null)
                                              else to_json(answer) end order by idx)
                           from lead_chunk), '[]'::json),
    'turn', p_turn + v_imported);
end $$;

create or replace function public.import_lead_rows(p_batch_id uuid, p_position integer, p_agent_ids uuid[], p_turn integer,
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

  begin
    v_result := internal.import_lead_set(p_batch_id, v_agents, p_turn, p_category_id, p_rows);
  exception when others then
    v_result := null;
  end;
  if v_result is null then
    for v_row in select value from json_array_elements(p_rows) loop
      begin
        v_answer := internal.import_one_lead(
          p_batch_id, v_agents[1 + v_turn % v_count], p_category_id, internal.lead_row_e164(v_row),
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
  end if;

  insert into internal.lead_import_chunks (batch_id, position, answer) values (p_batch_id, p_position, v_result);
  return v_result;
end $$;

revoke all on function internal.lead_row_problem(text, text, text, json), internal.lead_row_e164(json),
  internal.import_lead_set(uuid, uuid[], integer, uuid, json) from public, anon, authenticated;
