-- Object metadata for file storage; the bytes live on disk in the gateway's state folder, named by
-- object id. Access is decided by row-level security on storage.objects.
create schema if not exists storage;
grant usage on schema storage to anon, authenticated, service_role;

create table storage.buckets (
  id              text primary key check (id ~ '^[a-z0-9][a-z0-9_-]{1,62}$'),
  public          boolean not null default false,
  file_size_limit bigint,
  created_at      timestamptz not null default now()
);

create table storage.objects (
  id         uuid primary key default gen_random_uuid(),
  bucket_id  text not null references storage.buckets (id),
  name       text not null,
  owner      uuid default auth.uid(),
  metadata   jsonb not null default '{}',
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  last_accessed_at timestamptz not null default now(),
  constraint objects_bucket_name_key unique (bucket_id, name)
);

grant select on storage.buckets to anon, authenticated, service_role;
grant select, insert, update, delete on storage.objects to authenticated, service_role;
grant insert, update, delete on storage.buckets to service_role;

alter table storage.objects enable row level security;

-- Default rule: people manage their own uploads; admins see and manage everything.
create policy objects_owner on storage.objects for all to authenticated
  using (owner = auth.uid() or internal.is_admin())
  with check (owner = auth.uid() or internal.is_admin());

insert into storage.buckets (id, public, file_size_limit) values ('uploads', false, 10485760);
