-- Tables of the application core: staff profiles, numbers, route permissions, push tokens and the two
-- tables the sidebar badges count.
create schema if not exists internal;
grant usage on schema internal to anon, authenticated, service_role;

create table public.phone_numbers (
  id            uuid primary key default gen_random_uuid(),
  phone_number  text not null constraint phone_numbers_phone_number_key unique
                check (phone_number ~ '^\+[1-9][0-9]{6,14}$'),
  friendly_name text,
  assigned_to   uuid,
  is_active     boolean not null default true,
  created_at    timestamptz not null default now()
);

create table public.profiles (
  id                   uuid primary key references auth.users (id) on delete cascade,
  full_name            text,
  email                text not null default '' constraint profiles_email_key unique,
  role                 text not null default 'member'
                       check (role in ('super_admin', 'admin', 'agent', 'member')),
  avatar_url           text,
  extension            text constraint profiles_extension_key unique,
  agent_type           text check (agent_type in ('zelmo', 'outsource')),
  contact_number       text,
  address              text,
  presence             text not null default 'offline'
                       check (presence in ('available', 'busy', 'away', 'offline')),
  telnyx_credential_id text,
  sip_username         text,
  assigned_number_id   uuid constraint profiles_assigned_number_fkey
                       references public.phone_numbers (id) on delete set null,
  is_active            boolean not null default true,
  last_seen_at         timestamptz,
  created_at           timestamptz not null default now(),
  updated_at           timestamptz not null default now()
);

alter table public.phone_numbers
  add constraint phone_numbers_assigned_to_fkey
  foreign key (assigned_to) references public.profiles (id) on delete set null;
create unique index phone_numbers_one_per_user_idx on public.phone_numbers (assigned_to)
  where assigned_to is not null;

create table public.feature_permissions (
  id         uuid primary key default gen_random_uuid(),
  role       text not null check (role in ('super_admin', 'admin', 'agent', 'member')),
  route_path text not null check (route_path like '/%'),
  enabled    boolean not null default true,
  updated_by uuid references public.profiles (id) on delete set null,
  updated_at timestamptz not null default now(),
  constraint feature_permissions_role_route_path_key unique (role, route_path)
);

create table public.device_push_tokens (
  id         uuid primary key default gen_random_uuid(),
  user_id    uuid not null default auth.uid() references public.profiles (id) on delete cascade,
  token      text not null constraint device_push_tokens_token_key unique,
  platform   text,
  is_active  boolean not null default true,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now()
);

create table public.bookings (
  id             uuid primary key default gen_random_uuid(),
  reference      text not null default upper(substr(md5(gen_random_uuid()::text), 1, 8)),
  booking_status text not null default 'pending'
                 check (booking_status in ('pending', 'confirmed', 'completed', 'cancelled')),
  agent_id       uuid default auth.uid() references public.profiles (id) on delete set null,
  customer_name  text,
  scheduled_at   timestamptz,
  notes          text,
  created_at     timestamptz not null default now(),
  updated_at     timestamptz not null default now()
);

create table public.sms_threads (
  id                   uuid primary key default gen_random_uuid(),
  our_number           text not null,
  contact_number       text not null,
  assigned_to          uuid references public.profiles (id) on delete set null,
  unread_count         integer not null default 0 check (unread_count >= 0),
  last_message_at      timestamptz,
  last_message_preview text,
  created_at           timestamptz not null default now(),
  constraint sms_threads_our_number_contact_number_key unique (our_number, contact_number)
);

-- Role of the signed-in user; security definer so policies on profiles can use it without recursion.
create function internal.app_role() returns text
language sql stable security definer set search_path = public, pg_temp
as $$
  select role from public.profiles where id = auth.uid() and is_active
$$;

create function internal.is_super_admin() returns boolean
language sql stable
as $$ select coalesce(internal.app_role() = 'super_admin', false) $$;

create function internal.is_admin() returns boolean
language sql stable
as $$ select coalesce(internal.app_role() in ('super_admin', 'admin'), false) $$;

create function internal.assigned_number_id() returns uuid
language sql stable security definer set search_path = public, pg_temp
as $$ select assigned_number_id from public.profiles where id = auth.uid() $$;

grant execute on all functions in schema internal to anon, authenticated, service_role;

create function internal.touch_updated_at() returns trigger
language plpgsql
as $$
begin
  new.updated_at := now();
  return new;
end $$;

create trigger profiles_touch before update on public.profiles
  for each row execute function internal.touch_updated_at();
create trigger device_push_tokens_touch before update on public.device_push_tokens
  for each row execute function internal.touch_updated_at();
create trigger bookings_touch before update on public.bookings
  for each row execute function internal.touch_updated_at();

-- A user may change only the name on their own row; everything else is set by super admins or by
-- server procedures (which run as the table owner).
create function internal.profiles_guard_update() returns trigger
language plpgsql
as $$
begin
  if current_user not in ('anon', 'authenticated') or internal.is_super_admin() then
    return new;
  end if;
  if (to_jsonb(new) - 'full_name' - 'updated_at') is distinct from (to_jsonb(old) - 'full_name' - 'updated_at') then
    raise exception 'You can only change your own name.' using errcode = '42501';
  end if;
  return new;
end $$;

create trigger profiles_guard before update on public.profiles
  for each row execute function internal.profiles_guard_update();

-- The server, not the client, records who changed a permission.
create function internal.feature_permissions_stamp() returns trigger
language plpgsql
as $$
begin
  new.updated_by := auth.uid();
  new.updated_at := now();
  return new;
end $$;

create trigger feature_permissions_stamp before insert or update on public.feature_permissions
  for each row execute function internal.feature_permissions_stamp();

create function public.set_presence(p_presence text) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  if auth.uid() is null then
    raise exception 'Not signed in.' using errcode = '42501';
  end if;
  if p_presence is null or p_presence not in ('available', 'busy', 'away', 'offline') then
    raise exception 'That presence value is not allowed.' using errcode = '23514';
  end if;
  update public.profiles set presence = p_presence, last_seen_at = now() where id = auth.uid();
  if not found then
    raise exception 'That record no longer exists.' using errcode = 'P0002';
  end if;
end $$;

grant execute on function public.set_presence(text) to authenticated;
