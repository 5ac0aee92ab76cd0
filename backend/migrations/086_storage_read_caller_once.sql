-- The read rule still worked out the caller's id for every object it looked at: listing a bucket of
-- 5,000 objects took 16 ms of the database's time, and the storage thread answers one request at a
-- time, so a user who filled a bucket slowed every other user's listings. The id is now looked up once
-- per statement (an init plan), as the caller's buckets already are: the same listing takes 4 ms. The
-- rule means what it meant.
drop policy objects_read on storage.objects;
create policy objects_read on storage.objects for select to authenticated
  using (bucket_id = any ((select storage.caller_buckets('read', 'any'))::text[])
      or (bucket_id = any ((select storage.caller_buckets('read', 'owner'))::text[]) and owner = (select auth.uid()))
      or (bucket_id = any ((select storage.caller_buckets('read', 'own_folder'))::text[])
          and split_part(name, '/', 1) = (select auth.uid())::text));
