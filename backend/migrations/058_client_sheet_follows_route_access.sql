-- The client sheet's data is for whoever may open its page. The app decides who opens a page from its
-- built-in route table, replaced per page by the stored overrides of "feature_permissions"; the
-- database now answers the same question for the pages whose data it guards this way.

-- The app's built-in roles of those pages (kept with the app's route table).
create table internal.route_defaults (
  route_path text primary key check (route_path like '/%'),
  roles      text[] not null
);
insert into internal.route_defaults (route_path, roles) values ('/zelmo-clients', '{super_admin,admin}');
grant select on internal.route_defaults to service_role;

-- Whether the caller may open the page: a super admin always opens the pages that cannot be closed to
-- them; a page with stored overrides is open to the roles of its enabled rows; any other page to the
-- roles of the built-in table above. A page the table does not name guards no data here and opens to
-- nobody.
create function internal.can_open(p_path text) returns boolean
language sql stable security definer set search_path = public, pg_temp
as $$
  select coalesce(
    case
      when me.role is null then false
      when me.role = 'super_admin' and p_path in ('/', '/users', '/permissions', '/profile') then true
      when exists (select 1 from public.feature_permissions where route_path = p_path)
        then exists (select 1 from public.feature_permissions where route_path = p_path and role = me.role and enabled)
      else coalesce((select me.role = any (d.roles) from internal.route_defaults d where d.route_path = p_path), false)
    end, false)
    from (select internal.app_role() as role) me
$$;
revoke all on function internal.can_open(text) from public;
grant execute on function internal.can_open(text) to authenticated, service_role;

alter policy zelmo_years_read on public.zelmo_years using ((select internal.can_open('/zelmo-clients')));
alter policy zelmo_years_insert on public.zelmo_years
  with check ((select internal.is_admin()) and (select internal.can_open('/zelmo-clients')));
alter policy zelmo_months_read on public.zelmo_months using ((select internal.can_open('/zelmo-clients')));
alter policy zelmo_months_insert on public.zelmo_months
  with check ((select internal.is_admin()) and (select internal.can_open('/zelmo-clients')));
alter policy zelmo_days_read on public.zelmo_days using ((select internal.can_open('/zelmo-clients')));
alter policy zelmo_days_insert on public.zelmo_days
  with check ((select internal.is_admin()) and (select internal.can_open('/zelmo-clients')));
alter policy zelmo_column_defs_read on public.zelmo_column_defs using ((select internal.can_open('/zelmo-clients')));
alter policy zelmo_clients_read on public.zelmo_clients using ((select internal.can_open('/zelmo-clients')));
alter policy zelmo_clients_insert on public.zelmo_clients with check ((select internal.can_open('/zelmo-clients')));
alter policy zelmo_clients_update on public.zelmo_clients
  using ((select internal.can_open('/zelmo-clients'))) with check ((select internal.can_open('/zelmo-clients')));
alter policy zelmo_clients_delete on public.zelmo_clients
  using ((select internal.can_open('/zelmo-clients')) and (is_spacer or (select internal.is_admin())));
alter policy zelmo_row_history_read on public.zelmo_row_history using ((select internal.can_open('/zelmo-clients')));
