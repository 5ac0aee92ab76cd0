-- Listing a bucket checked every object of it against the rules through storage.allowed, which looks
-- up the caller's role twice for each: a few hundred objects took 25 ms of the database's time, and
-- every upload made each later listing slower. Reading now looks up the caller's buckets once per
-- statement (init plans) and checks each object against them in plain expressions. The rules mean
-- what they meant; writes, replacements and deletes, which touch one object each, keep storage.allowed.

-- The buckets whose rules let the caller `operation` the objects of `scope`; none for an inactive or
-- unknown caller.
create function storage.caller_buckets(operation text, scope text) returns text[]
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
  select coalesce(array_agg(distinct r.bucket_id), '{}')
    from storage.bucket_rules r
   where r.operation = caller_buckets.operation
     and r.scope = caller_buckets.scope
     and internal.app_role() is not null
     and (r.roles is null or internal.app_role() = any (r.roles))
$$;
revoke all on function storage.caller_buckets(text, text) from public;
grant execute on function storage.caller_buckets(text, text) to authenticated;

drop policy objects_read on storage.objects;
create policy objects_read on storage.objects for select to authenticated
  using (bucket_id = any ((select storage.caller_buckets('read', 'any'))::text[])
      or (bucket_id = any ((select storage.caller_buckets('read', 'owner'))::text[]) and owner = auth.uid())
      or (bucket_id = any ((select storage.caller_buckets('read', 'own_folder'))::text[])
          and split_part(name, '/', 1) = auth.uid()::text));
