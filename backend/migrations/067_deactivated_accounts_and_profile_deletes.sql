-- A profile row is never deleted through REST: deleting a user is the audited procedure of the users
-- page (internal.admin_delete_user), which also bans the sign-in. A bare delete of the row left a
-- working account and no audit entry.
drop policy profiles_delete on public.profiles;
drop policy active_account_delete on public.profiles;
revoke delete on public.profiles from authenticated;

-- A deactivated account's access token stays valid until it expires. Like the tables, storage and the
-- staff directory now also ask for an active profile (internal.app_role() is null otherwise); the own
-- profile row stays readable through the table's own policy.
create or replace function storage.allowed(bucket text, object_name text, object_owner uuid, operation text) returns boolean
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
  select internal.app_role() is not null and exists (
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

create or replace view internal.staff_directory with (security_barrier) as
  select p.id, p.full_name, p.avatar_url, p.role, p.is_active
    from public.profiles p
   where (select internal.app_role()) is not null and p.role in ('super_admin', 'admin', 'agent');
