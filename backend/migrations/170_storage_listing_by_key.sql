-- A listing sorted by name looked at every object below its prefix to group the folders and sort
-- them with the files: a folder of 300,000 objects held a storage connection for a second a listing,
-- however few entries were asked for. Listings by name now walk this index from one entry to the
-- next, stepping over a folder's objects in one probe, so a page costs its own entries.
--
-- Entries sort by their names, and a folder's name ends where its objects' names go on with '/';
-- in the names themselves '/' sorts after ' ', '-', '.' and the like, so "a-1.txt" would come
-- before the objects of folder "a". The key puts '/' below every character a name may hold.
-- Not inlined (its settings keep it whole), so the index's expression is the one a listing's
-- conditions name; leakproof, so those conditions may use the index under row-level security.
create function storage.list_key(name text) returns text
language sql immutable strict parallel safe leakproof set search_path = pg_catalog
as $$ select translate(name, '/', E'\x01') $$;

create index objects_bucket_list_key on storage.objects (bucket_id, storage.list_key(name));
-- Every write of an object computes its key for the index, whoever writes it.
grant execute on function storage.list_key(text) to anon, authenticated, service_role;
