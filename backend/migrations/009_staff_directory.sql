-- Every signed-in user may see who the staff are (id, name, avatar, role), e.g. the agent named on a
-- call or a ring-group member; e-mail, phone numbers and softphone credentials stay with their owner
-- and admins. Row-level security on profiles keeps showing whole rows only to the owner and admins,
-- so realtime changes and procedures never carry another user's private columns. The REST gateway
-- reads the profiles rows that policy hides from a directory view declared here instead; columns the
-- directory lacks (and any column added to profiles later) read as null there.
create table internal.row_directories (
  base      regclass primary key,
  directory regclass not null
);
grant usage on schema internal to authenticator;
grant select on internal.row_directories to authenticator;

-- Owned by the migration owner, so it reads past the table's policy; security_barrier keeps callers'
-- filters from running before its own condition.
create view internal.staff_directory with (security_barrier) as
  select p.id, p.full_name, p.avatar_url, p.role
    from public.profiles p
   where auth.uid() is not null and p.role in ('super_admin', 'admin', 'agent');
-- service_role sees every row whole already, but its reads name the view too.
grant select on internal.staff_directory to authenticated, service_role;

insert into internal.row_directories (base, directory) values ('public.profiles', 'internal.staff_directory');
