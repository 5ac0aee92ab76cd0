-- A bucket may say which kinds of file it keeps (payment proofs: pictures). The kind is what the
-- file's first bytes say, read by the gateway when it stores the bytes and recorded in the object's
-- metadata ("kind", with the matching "mimetype"); the name and the declared type count for nothing:
-- a 22-byte text file named ".png" was kept as a proof. The table refuses an object of a bucket with
-- kinds whose recorded kind is not one of them, so no other way of writing the row goes around it.
alter table storage.buckets add column allowed_kinds text[];
update storage.buckets set allowed_kinds = '{png,jpeg,gif,webp,heic}' where id = 'payment-proofs';

create function internal.refuse_unlisted_file_kind() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_kinds text[] := (select allowed_kinds from storage.buckets where id = new.bucket_id);
begin
  if internal.acts_for_request() and v_kinds is not null
     and coalesce(new.metadata ->> 'kind', '') <> all (v_kinds) then
    raise exception 'That file is not one this folder keeps.'
      using errcode = 'check_violation', hint = 'file_kind';
  end if;
  return new;
end $$;
create trigger objects_refuse_unlisted_kind before insert or update of metadata, bucket_id on storage.objects
  for each row execute function internal.refuse_unlisted_file_kind();
