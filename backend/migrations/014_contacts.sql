-- Contacts the agents call, and the global do-not-call list. Calls match a number to a contact on
-- the E.164 columns, which a trigger derives from the numbers as typed; nobody writes them directly.

-- A typed number in E.164, or null when it cannot be read as one. Numbers without a country code
-- are read as North American (ten digits, or eleven starting with 1).
create function internal.to_e164(raw text) returns text
language sql immutable
as $$
  select case when n ~ '^\+[1-9][0-9]{6,14}$' then n end
    from (select case
                   when d = '' then null
                   when btrim(raw) like '+%' then '+' || d
                   when length(d) = 10 then '+1' || d
                   when length(d) = 11 and d like '1%' then '+' || d
                 end as n
            from (select regexp_replace(coalesce(raw, ''), '[^0-9]', '', 'g') as d) digits) candidate
$$;
grant execute on function internal.to_e164(text) to authenticated, service_role;

create table public.contacts (
  id                 uuid primary key default gen_random_uuid(),
  full_name          text,
  company            text,
  phone_primary      text,
  phone_mobile       text,
  phone_alt          text,
  phone_primary_e164 text,
  phone_mobile_e164  text,
  phone_alt_e164     text,
  email              text,
  street             text,
  city               text,
  state              text,
  zip                text,
  country            text,
  timezone           text,
  tags               text[] not null default '{}',
  status             text not null default 'new' check (status in ('new', 'active', 'dnc', 'archived')),
  source             text,
  assigned_user_id   uuid constraint contacts_assigned_user_id_fkey references public.profiles (id) on delete set null,
  is_dnc             boolean not null default false,
  sms_opted_out      boolean not null default false,
  custom_fields      jsonb not null default '{}',
  last_contacted_at  timestamptz,
  created_at         timestamptz not null default now(),
  updated_at         timestamptz not null default now()
);
create index contacts_phone_primary_e164_idx on public.contacts (phone_primary_e164);
create index contacts_phone_mobile_e164_idx on public.contacts (phone_mobile_e164);
create index contacts_phone_alt_e164_idx on public.contacts (phone_alt_e164);

create function internal.contacts_derive_e164() returns trigger
language plpgsql
as $$
begin
  new.phone_primary_e164 := internal.to_e164(new.phone_primary);
  new.phone_mobile_e164 := internal.to_e164(new.phone_mobile);
  new.phone_alt_e164 := internal.to_e164(new.phone_alt);
  return new;
end $$;
create trigger contacts_derive_e164 before insert or update on public.contacts
  for each row execute function internal.contacts_derive_e164();
create trigger contacts_touch before update on public.contacts
  for each row execute function internal.touch_updated_at();

-- The contact a number belongs to (the oldest when several share it), for call matching.
create function internal.contact_for_number(number text) returns uuid
language sql stable security definer set search_path = public, pg_temp
as $$
  select id from public.contacts
   where number is not null and number <> ''
     and number in (phone_primary_e164, phone_mobile_e164, phone_alt_e164)
   order by created_at, id
   limit 1
$$;
grant execute on function internal.contact_for_number(text) to authenticated, service_role;

create table public.dnc_list (
  id           uuid primary key default gen_random_uuid(),
  phone_number text not null constraint dnc_list_phone_number_key unique,
  reason       text,
  source       text,
  added_by     uuid references public.profiles (id) on delete set null,
  created_at   timestamptz not null default now()
);

-- Staff read contacts; the do-not-call list is reached only through the server's functions for now.
alter table public.contacts enable row level security;
alter table public.dnc_list enable row level security;
grant select on public.contacts to authenticated;
revoke all on public.dnc_list from anon, authenticated;
create policy contacts_read on public.contacts for select to authenticated
  using (coalesce(internal.app_role() in ('super_admin', 'admin', 'agent'), false));
