-- The chunk's new contacts were matched back to their rows by joining the inserted numbers with
-- the chunk. The chunk table has no statistics, so that join ran as a nested loop comparing every
-- row with every new contact (about a million comparisons per chunk). The new numbers are now
-- gathered once into a keyed object and each row looks its number up there. Everything else is as
-- before, answers included.
create or replace function internal.import_lead_set(p_batch_id uuid, p_agents uuid[], p_turn integer, p_category_id uuid, p_rows json)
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
    returning id, phone_primary_e164),
  numbers as (select jsonb_object_agg(phone_primary_e164, id) as ids from created)
  update lead_chunk c set contact_id = ((select ids from numbers) ->> c.e164)::uuid
   where c.answer = 'imported' and c.contact_id is null;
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
