-- Narrower grants. pgcrypto leaves "public" (where REST offered its functions to every caller, anonymous
-- ones included) for a schema of its own that only the server's role may use; LIKE and regular
-- expressions stop being leakproof where no measured search needs it.

create schema if not exists crypto;
alter extension pgcrypto set schema crypto;
revoke all on schema crypto from public;
revoke execute on all functions in schema crypto from public;
grant usage on schema crypto to service_role;
-- Password and passcode checks of the gateway's sign-in and payroll functions.
grant execute on function crypto.crypt(text, text), crypto.gen_salt(text), crypto.gen_salt(text, integer) to service_role;
-- Connections name the hash functions without their schema (the owner's tools, the sign-in); the
-- procedures that hash run with a fixed search path, which names the schema.
do $$ begin
  execute format('alter database %I set search_path = "$user", public, crypto', current_database());
end $$;
alter function internal.admin_create_user(text, text, text, text, text, boolean) set search_path = public, crypto, pg_temp;
alter function internal.admin_reset_password(uuid, text) set search_path = public, crypto, pg_temp;

-- Definer helpers that check nothing about the caller and that no request role needs (only other
-- definer procedures and the server call them): the contact a number belongs to (any contact, private
-- ones included), a contact's name, any user's line and the default caller id of the telephony
-- settings.
revoke execute on function internal.contact_for_number(text), internal.contact_json(uuid), internal.own_number(uuid),
  internal.default_caller_id() from anon, authenticated;

-- A run's totals are read by the run trigger on the payroll manager's writes (and by the server);
-- nobody else learns them through it.
create or replace function internal.payroll_run_totals(p_run uuid,
  out employee_count integer, out total_gross numeric, out total_deductions numeric, out total_net numeric)
language sql stable security definer set search_path = public, pg_temp
as $$
  select count(*)::integer, coalesce(sum(gross_pay), 0), coalesce(sum(total_deductions), 0), coalesce(sum(net_pay), 0)
  from public.payroll_items where run_id = p_run and (auth.uid() is null or internal.is_super_admin())
$$;

-- Leakproof operators may run before a policy's own condition, on rows the policy hides. Only the
-- case-insensitive pattern (ILIKE) stays so: every list search of the app uses it, and without it
-- row security keeps the trigram indexes out. Over 100,000 contacts, a contacts search through REST
-- as an admin took a median 142-266 ms instead of 7-17 ms, and the contacts screen benchmark's
-- search keystrokes 131-153 ms instead of 31-61 ms (two of its three over the 150 ms target).
-- Case-sensitive LIKE and the regular expressions serve no search of the app.
alter function pg_catalog.textlike(text, text) not leakproof;
alter function pg_catalog.textregexeq(text, text) not leakproof;
alter function pg_catalog.texticregexeq(text, text) not leakproof;

-- A deactivated account's access token stays valid until it expires, and auth.uid() still names it:
-- every table now also asks for an active profile. Only the own profile row stays readable, so the
-- app can tell the person that the account was deactivated.
do $$
declare
  t record;
begin
  for t in select c.relname from pg_class c join pg_namespace n on n.oid = c.relnamespace
            where n.nspname = 'public' and c.relkind in ('r', 'p') and c.relrowsecurity and c.relname <> 'profiles' loop
    execute format('create policy active_account on public.%I as restrictive for all to authenticated '
                   'using ((select internal.app_role()) is not null) with check ((select internal.app_role()) is not null)',
                   t.relname);
  end loop;
end $$;
create policy active_account_insert on public.profiles as restrictive for insert to authenticated
  with check ((select internal.app_role()) is not null);
create policy active_account_update on public.profiles as restrictive for update to authenticated
  using ((select internal.app_role()) is not null) with check ((select internal.app_role()) is not null);
create policy active_account_delete on public.profiles as restrictive for delete to authenticated
  using ((select internal.app_role()) is not null);

create or replace function public.set_presence(p_presence text) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  if internal.app_role() is null then
    raise exception 'Not signed in.' using errcode = '42501';
  end if;
  if p_presence is null or p_presence not in ('available', 'busy', 'away', 'offline') then
    raise exception 'That presence value is not allowed.' using errcode = '23514';
  end if;
  update public.profiles set presence = p_presence, last_seen_at = now() where id = auth.uid();
  if not found then
    raise exception 'That record no longer exists.' using errcode = 'P0002';
  end if;
end $$;

-- Clocking in and out is for whoever may open the attendance page (staff, unless overridden).
insert into internal.route_defaults (route_path, roles) values ('/attendance', '{super_admin,admin,agent}');

create or replace function public.attendance_time_in(p_device text default null) returns setof public.attendance
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  opened public.attendance;
begin
  if not internal.can_open('/attendance') then
    raise exception 'Only signed-in staff can record attendance.' using errcode = '42501';
  end if;
  begin
    insert into public.attendance (user_id, date, time_in, status, ip_address, device_info)
    values (auth.uid(), internal.business_day_of(now()), now(), 'active',
            left(nullif(current_setting('request.client.address', true), ''), 64),
            left(nullif(btrim(p_device), ''), 200))
    returning * into opened;
  exception when unique_violation then
    raise exception 'You are already timed in.' using errcode = '22023';
  end;
  return next opened;
end $$;

create or replace function public.attendance_time_out() returns integer
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  closed integer;
begin
  if not internal.can_open('/attendance') then
    raise exception 'Only signed-in staff can record attendance.' using errcode = '42501';
  end if;
  update public.attendance set time_out = now(), status = 'completed'
   where user_id = auth.uid() and time_out is null and time_in < now();
  get diagnostics closed = row_count;
  return closed;
end $$;
