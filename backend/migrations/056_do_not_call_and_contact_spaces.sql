-- The do-not-call list only grows from a client: a number leaves it, and a contact's do-not-call flag
-- is cleared, only through "clear_contact_dnc", which records who did it. Agents write the contact
-- columns their screens write. A member's private contacts have a number space of their own: the
-- company's one-contact-per-number rule, the lead import and call matching never reach into it.

-- No client deletes from the list or rewrites a listed number (which would take it off the list);
-- an upsert of a listed number may still refresh its reason and source.
revoke delete on public.dnc_list from anon, authenticated;

create function internal.dnc_list_keep_number() returns trigger
language plpgsql
as $$
begin
  if internal.is_request_role() and new.phone_number is distinct from old.phone_number then
    raise exception 'A number leaves the Do Not Call list only through the contact''s switch.' using errcode = '42501';
  end if;
  return new;
end $$;
-- After dnc_list_normalise (triggers fire in name order), so both numbers are in E.164.
create trigger dnc_list_number_kept before update on public.dnc_list
  for each row execute function internal.dnc_list_keep_number();

-- What a request may change on a contact. Nobody clears the do-not-call flag directly; only super
-- admins say whose private contact a row is (members make theirs through their procedure); agents
-- leave the assignee alone (a new contact is unassigned or theirs) and write only the form's and the
-- call outcome's columns. The server's own columns are reset by the triggers that keep them.
create function internal.contacts_check_request() returns trigger
language plpgsql
as $$
declare
  v_role text;
begin
  if not internal.is_request_role() then
    return new;
  end if;
  v_role := internal.app_role();
  if tg_op = 'UPDATE' and old.is_dnc and not new.is_dnc then
    raise exception 'Take a contact off the Do Not Call list with its switch.' using errcode = '42501';
  end if;
  if new.member_id is distinct from (case when tg_op = 'UPDATE' then old.member_id end)
     and v_role is distinct from 'super_admin' then
    raise exception 'Only super admins can change whose private contact this is.' using errcode = '42501';
  end if;
  if v_role is distinct from 'agent' then
    return new;
  end if;
  if tg_op = 'INSERT' then
    if new.assigned_user_id is not null and new.assigned_user_id is distinct from auth.uid() then
      raise exception 'Agents cannot assign contacts to others.' using errcode = '42501';
    end if;
  elsif (to_jsonb(new) - array['full_name', 'company', 'phone_primary', 'phone_mobile', 'phone_alt', 'email', 'city',
                               'state', 'zip', 'source', 'tags', 'status', 'is_dnc', 'phone_primary_e164',
                               'phone_mobile_e164', 'phone_alt_e164', 'sms_opted_out', 'last_contacted_at', 'updated_at'])
        is distinct from
        (to_jsonb(old) - array['full_name', 'company', 'phone_primary', 'phone_mobile', 'phone_alt', 'email', 'city',
                               'state', 'zip', 'source', 'tags', 'status', 'is_dnc', 'phone_primary_e164',
                               'phone_mobile_e164', 'phone_alt_e164', 'sms_opted_out', 'last_contacted_at', 'updated_at']) then
    raise exception 'Agents can change only a contact''s details, status and tags.' using errcode = '42501';
  end if;
  return new;
end $$;
-- Before contacts_derive_e164, so it sees what the request sent.
create trigger contacts_check_request before insert or update on public.contacts
  for each row execute function internal.contacts_check_request();

-- Switching do-not-call on is recorded as well (the switch writes the flag; a saved "dnc" status
-- alone only lists the numbers).
create function internal.contacts_audit_dnc_on() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  perform internal.write_audit('mark_dnc', 'contact', new.id::text,
                               jsonb_build_object('is_dnc', false, 'status', old.status),
                               jsonb_build_object('is_dnc', true, 'status', new.status));
  return null;
end $$;
create trigger contacts_audit_dnc_on after update of is_dnc on public.contacts
  for each row when (new.is_dnc and not old.is_dnc) execute function internal.contacts_audit_dnc_on();

-- The do-not-call switch turned off: the contact's flag cleared, its status "active", its numbers
-- off the list, in one transaction, with an audit entry naming the numbers taken off. Staff may do it
-- on the company's contacts, as they may switch it on; super admins on any contact they see.
create function public.clear_contact_dnc(p_contact_id uuid) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_contact public.contacts;
  v_removed text[];
begin
  if not internal.is_staff() then
    raise exception 'Only staff can change the Do Not Call list.' using errcode = '42501';
  end if;
  select * into v_contact from public.contacts
   where id = p_contact_id and (member_id is null or internal.is_super_admin())
     for update;
  if not found then
    raise exception 'That record no longer exists.' using errcode = 'P0002';
  end if;
  with removed as (
    delete from public.dnc_list
     where phone_number in (v_contact.phone_primary_e164, v_contact.phone_mobile_e164, v_contact.phone_alt_e164)
    returning phone_number)
  select coalesce(array_agg(phone_number order by phone_number), '{}') into v_removed from removed;
  update public.contacts set is_dnc = false, status = 'active' where id = p_contact_id;
  perform internal.write_audit('remove_dnc', 'contact', p_contact_id::text,
                               jsonb_build_object('is_dnc', v_contact.is_dnc, 'status', v_contact.status,
                                                  'dnc_numbers', to_jsonb(v_removed)),
                               jsonb_build_object('is_dnc', false, 'status', 'active'));
end $$;
revoke all on function public.clear_contact_dnc(uuid) from public;
grant execute on function public.clear_contact_dnc(uuid) to authenticated;

-- One contact per primary number within the company, and within each member's private contacts.
alter table public.contacts drop constraint contacts_primary_e164_key;
create unique index contacts_primary_e164_key on public.contacts (phone_primary_e164) where member_id is null;
create unique index contacts_member_primary_e164_key on public.contacts (member_id, phone_primary_e164)
  where member_id is not null;

-- Calls and conversations are matched to the company's contacts, and for a member also to their own
-- private ones, which come first.
create or replace function internal.contact_for_number(number text) returns uuid
language sql stable security definer set search_path = public, pg_temp
as $$
  select id from public.contacts
   where number is not null and number <> ''
     and number in (phone_primary_e164, phone_mobile_e164, phone_alt_e164)
     and (member_id is null or member_id = auth.uid())
   order by member_id is null, created_at, id
   limit 1
$$;

-- The import's row-by-row steps, on the company's contacts only.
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
   where (phone_primary_e164 = p_e164 or phone_mobile_e164 = p_e164 or phone_alt_e164 = p_e164) and member_id is null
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
    on conflict (phone_primary_e164) where member_id is null do nothing
    returning * into v_contact;
    if v_contact.id is null then
      -- Created meanwhile by someone else: take that one.
      select * into v_contact from public.contacts where phone_primary_e164 = p_e164 and member_id is null;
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

-- The import's set-wide steps, on the company's contacts only.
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
     where (k.phone_primary_e164 = c.e164 or k.phone_mobile_e164 = c.e164 or k.phone_alt_e164 = c.e164)
       and k.member_id is null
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
    on conflict (phone_primary_e164) where member_id is null do nothing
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
