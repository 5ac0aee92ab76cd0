-- Contacts as the agents keep them: written by staff, searched by any part of a name, company, e-mail
-- or number, one contact per primary number, and a do-not-call status that the server enforces.

-- A typed number in E.164, or null. "+" starts an international number; otherwise ten digits are
-- North American, eleven starting with 1 already carry the country code, a leading "00" is an
-- international prefix, fewer than seven digits are no number, and any other count is taken as
-- country code and number. The result must have the E.164 shape.
create or replace function internal.to_e164(raw text) returns text
language sql immutable
as $$
  select case when n ~ '^\+[1-9][0-9]{6,14}$' then n end
    from (select case
                   when d = '' then null
                   when btrim(raw) like '+%' then '+' || d
                   when length(d) = 10 then '+1' || d
                   when length(d) = 11 and d like '1%' then '+' || d
                   when d like '00%' and length(d) >= 9 then '+' || substr(d, 3)
                   when length(d) < 7 then null
                   else '+' || d
                 end as n
            from (select regexp_replace(coalesce(raw, ''), '[^0-9]', '', 'g') as d) digits) candidate
$$;

-- Signed-in staff: agents, admins and super admins (members see none of the contact tables).
create function internal.is_staff() returns boolean
language sql stable
as $$ select coalesce(internal.app_role() in ('super_admin', 'admin', 'agent'), false) $$;
grant execute on function internal.is_staff() to authenticated, service_role;

-- Whether the statement comes from a client (REST as a signed-in or anonymous user) rather than from
-- the server's own procedures, which run as the table owner.
create function internal.is_request_role() returns boolean
language sql stable
as $$ select current_user in ('anon', 'authenticated') $$;
grant execute on function internal.is_request_role() to anon, authenticated, service_role;

-- The E.164 columns always follow the typed numbers; the country is filled from the first of them
-- when nobody gave one (only the North American code is told apart).
create or replace function internal.contacts_derive_e164() returns trigger
language plpgsql
as $$
begin
  new.phone_primary_e164 := internal.to_e164(new.phone_primary);
  new.phone_mobile_e164 := internal.to_e164(new.phone_mobile);
  new.phone_alt_e164 := internal.to_e164(new.phone_alt);
  if coalesce(btrim(new.country), '') = ''
     and coalesce(new.phone_primary_e164, new.phone_mobile_e164, new.phone_alt_e164) like '+1%' then
    new.country := 'US';
  end if;
  return new;
end $$;

-- The opt-out and the last contact time come from messages and calls, never from a client's form.
create function internal.contacts_keep_server_columns() returns trigger
language plpgsql
as $$
begin
  if internal.is_request_role() then
    if tg_op = 'INSERT' then
      new.sms_opted_out := false;
      new.last_contacted_at := null;
    else
      new.sms_opted_out := old.sms_opted_out;
      new.last_contacted_at := old.last_contacted_at;
    end if;
  end if;
  return new;
end $$;
create trigger contacts_keep_server_columns before insert or update on public.contacts
  for each row execute function internal.contacts_keep_server_columns();

-- Numbers stored with a new rule (a leading 00, unusual lengths) follow it.
update public.contacts
   set phone_primary = phone_primary
 where phone_primary_e164 is distinct from internal.to_e164(phone_primary)
    or phone_mobile_e164 is distinct from internal.to_e164(phone_mobile)
    or phone_alt_e164 is distinct from internal.to_e164(phone_alt);

drop index public.contacts_phone_primary_e164_idx;
alter table public.contacts add constraint contacts_primary_e164_key unique (phone_primary_e164);

-- Substring search (case-insensitive patterns) on names, companies, e-mail and numbers; tag filters;
-- the list's order.
create index contacts_full_name_trgm_idx on public.contacts using gin (full_name extensions.gin_trgm_ops);
create index contacts_company_trgm_idx on public.contacts using gin (company extensions.gin_trgm_ops);
create index contacts_email_trgm_idx on public.contacts using gin (email extensions.gin_trgm_ops);
create index contacts_phone_primary_e164_trgm_idx on public.contacts using gin (phone_primary_e164 extensions.gin_trgm_ops);
create index contacts_phone_mobile_e164_trgm_idx on public.contacts using gin (phone_mobile_e164 extensions.gin_trgm_ops);
create index contacts_phone_alt_e164_trgm_idx on public.contacts using gin (phone_alt_e164 extensions.gin_trgm_ops);
create index contacts_tags_idx on public.contacts using gin (tags);
create index contacts_full_name_desc_idx on public.contacts (full_name desc nulls last);

-- The global do-not-call list holds E.164 numbers only. Clients are told when a number is not one;
-- a server write of something that is no number (an anonymous caller) has nothing to block and is
-- dropped. Whoever adds a number is taken from the request.
create function internal.dnc_list_normalise() returns trigger
language plpgsql
as $$
declare
  v_number text := internal.to_e164(new.phone_number);
begin
  if v_number is null then
    if internal.is_request_role() then
      raise exception 'That is not a dialable phone number.' using errcode = '22023';
    end if;
    return null;
  end if;
  new.phone_number := v_number;
  if internal.is_request_role() then
    new.added_by := case when tg_op = 'INSERT' then auth.uid() else old.added_by end;
    new.created_at := case when tg_op = 'INSERT' then now() else old.created_at end;
  end if;
  return new;
end $$;
create trigger dnc_list_normalise before insert or update on public.dnc_list
  for each row execute function internal.dnc_list_normalise();
alter table public.dnc_list add constraint dnc_list_phone_number_check check (phone_number ~ '^\+[1-9][0-9]{6,14}$');

-- A contact saved with the status "dnc" puts its numbers on the list, as the form promises; is_dnc is
-- the client's to set. Security definer: the list is written whoever saves the contact.
create function internal.contacts_dnc_numbers() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  insert into public.dnc_list (phone_number, reason, source, added_by)
  select distinct n, 'Contact marked do-not-call', 'contact', auth.uid()
    from unnest(array[new.phone_primary_e164, new.phone_mobile_e164, new.phone_alt_e164]) n
   where n is not null
  on conflict (phone_number) do nothing;
  return null;
end $$;
create trigger contacts_dnc_numbers after insert or update on public.contacts
  for each row when (new.status = 'dnc') execute function internal.contacts_dnc_numbers();

create table public.contact_notes (
  id         uuid primary key default gen_random_uuid(),
  contact_id uuid not null constraint contact_notes_contact_id_fkey references public.contacts (id) on delete cascade,
  user_id    uuid constraint contact_notes_user_id_fkey references public.profiles (id) on delete set null,
  body       text not null check (btrim(body) <> '' and char_length(body) <= 10000),
  created_at timestamptz not null default now()
);
create index contact_notes_contact_idx on public.contact_notes (contact_id, created_at desc);

-- The author and the time of a note come from the request.
create function internal.contact_notes_stamp() returns trigger
language plpgsql
as $$
begin
  if internal.is_request_role() then
    new.user_id := auth.uid();
    new.created_at := now();
  end if;
  return new;
end $$;
create trigger contact_notes_stamp before insert on public.contact_notes
  for each row execute function internal.contact_notes_stamp();

-- The timeline reads a contact's calls newest first.
create index call_logs_contact_started_idx on public.call_logs (contact_id, started_at desc) where contact_id is not null;

-- Staff read, add and change contacts and notes and keep the do-not-call list; only super admins
-- delete contacts and notes.
grant select, insert, update, delete on public.contacts, public.contact_notes, public.dnc_list to authenticated;
create policy contacts_insert on public.contacts for insert to authenticated with check (internal.is_staff());
create policy contacts_update on public.contacts for update to authenticated
  using (internal.is_staff()) with check (internal.is_staff());
create policy contacts_delete on public.contacts for delete to authenticated using (internal.is_super_admin());

alter table public.contact_notes enable row level security;
create policy contact_notes_read on public.contact_notes for select to authenticated using (internal.is_staff());
create policy contact_notes_insert on public.contact_notes for insert to authenticated with check (internal.is_staff());
create policy contact_notes_delete on public.contact_notes for delete to authenticated using (internal.is_super_admin());

create policy dnc_list_staff on public.dnc_list for all to authenticated
  using (internal.is_staff()) with check (internal.is_staff());

select realtime.publish('public.contacts');
select realtime.publish('public.contact_notes');
select realtime.publish('public.dnc_list');
