-- The company's name as its texts sign off: the sender name of the outgoing mail, which the gateway
-- also fills {{company_name}} with. The settings row stays the super admin's to read; staff who text
-- clients may read this one value of it, so the reply box fills in the name the server would.
create function public.company_name() returns text
language sql stable security definer set search_path = pg_catalog, pg_temp
as $$
  select case when internal.app_role() in ('agent', 'admin', 'super_admin')
              then (select nullif(trim(s.from_name), '') from public.smtp_settings s limit 1) end
$$;
revoke all on function public.company_name() from public;
grant execute on function public.company_name() to authenticated;
