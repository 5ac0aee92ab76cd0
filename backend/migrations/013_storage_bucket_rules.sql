-- Access to stored objects is declared per bucket: each row of storage.bucket_rules lets some
-- signed-in users read, write or delete some objects of one bucket. Rules add up (any matching row
-- allows); a bucket without rules is closed to everyone but the gateway's own functions.
--
-- A later bucket is a migration adding its rows, e.g. recordings that admins read and agents read
-- below a folder named after their own id:
--   insert into storage.buckets (id, file_size_limit) values ('recordings', 52428800);
--   insert into storage.bucket_rules (bucket_id, operation, roles, scope) values
--     ('recordings', 'read', '{admin,super_admin}', 'any'),
--     ('recordings', 'read', '{agent}', 'own_folder');
-- Uploading uses the written row (to learn its id), so whoever may write objects must also be able to
-- read them; replacing an object needs write on both the old and the new row.
create table storage.bucket_rules (
  id        bigint generated always as identity primary key,
  bucket_id text not null references storage.buckets (id) on delete cascade,
  operation text not null check (operation in ('read', 'write', 'delete')),
  -- Profile roles the rule is for; null: every signed-in user.
  roles     text[] check (roles <@ array['super_admin', 'admin', 'agent', 'member']),
  -- Which objects: every one, those the caller uploaded, or those whose first path segment is the
  -- caller's user id ("<uid>/...").
  scope     text not null check (scope in ('any', 'owner', 'own_folder'))
);

create function storage.allowed(bucket text, object_name text, object_owner uuid, operation text) returns boolean
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
  select exists (
    select 1
      from storage.bucket_rules r
     where r.bucket_id = bucket
       and r.operation = allowed.operation
       and (r.roles is null or internal.app_role() = any (r.roles))
       and case r.scope
             when 'any' then true
             when 'owner' then object_owner = auth.uid()
             else split_part(object_name, '/', 1) = auth.uid()::text
           end)
$$;
revoke all on function storage.allowed(text, text, uuid, text) from public;
grant execute on function storage.allowed(text, text, uuid, text) to authenticated;

drop policy objects_owner on storage.objects;
create policy objects_read on storage.objects for select to authenticated
  using (storage.allowed(bucket_id, name, owner, 'read'));
create policy objects_insert on storage.objects for insert to authenticated
  with check (owner = auth.uid() and storage.allowed(bucket_id, name, owner, 'write'));
create policy objects_update on storage.objects for update to authenticated
  using (storage.allowed(bucket_id, name, owner, 'write'))
  with check (storage.allowed(bucket_id, name, owner, 'write'));
create policy objects_delete on storage.objects for delete to authenticated
  using (storage.allowed(bucket_id, name, owner, 'delete'));

-- "uploads": people manage their own files; admins see and manage everything.
insert into storage.bucket_rules (bucket_id, operation, roles, scope) values
  ('uploads', 'read', null, 'owner'),
  ('uploads', 'write', null, 'owner'),
  ('uploads', 'delete', null, 'owner'),
  ('uploads', 'read', '{admin,super_admin}', 'any'),
  ('uploads', 'write', '{admin,super_admin}', 'any'),
  ('uploads', 'delete', '{admin,super_admin}', 'any');
