-- A lead import inserts a thousand contacts and a thousand leads per statement. Two per-row costs of
-- those inserts go:
--  * the change feed logs inserted rows once per statement (one insert of all rows, their notifications
--    sent together) instead of running the capture procedure for every row; updates and deletes are
--    still logged row by row, as their old values are kept per row;
--  * a contact's E.164 columns are derived without a call of to_e164 for a blank number or for one
--    that is already in E.164 form (to_e164 gives back exactly that text), which is every number an
--    import writes.
-- What is logged, and what the columns hold, is as before.

-- Inserted rows of a statement, in the order they were inserted. The row trigger "realtime_capture"
-- stays the feed's one switch: seeds and bulk loads that turn it off pause the logging of inserts too.
create function realtime.capture_inserts() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  v_logged bigint;
begin
  if exists (select 1 from pg_trigger
              where tgrelid = tg_relid and tgname = 'realtime_capture' and tgenabled = 'D') then
    return null;
  end if;
  with logged as (
    insert into realtime.change_log (schema_name, table_name, change_type, record)
    select tg_table_schema, tg_table_name, 'INSERT', to_json(n) from inserted n
    returning id)
  select count(pg_notify('zelmo_changes', id::text)) into v_logged from logged;
  return null;
end $$;

create or replace function realtime.publish(rel regclass) returns void
language plpgsql
as $$
begin
  execute format('drop trigger if exists realtime_capture on %s', rel);
  execute format('drop trigger if exists realtime_capture_inserts on %s', rel);
  execute format('create trigger realtime_capture after update or delete on %s '
                 'for each row execute function realtime.capture_change()', rel);
  execute format('create trigger realtime_capture_inserts after insert on %s referencing new table as inserted '
                 'for each statement execute function realtime.capture_inserts()', rel);
end $$;

-- Every published table, switched off ones staying off.
do $$
declare
  v_table record;
begin
  for v_table in
    select t.tgrelid::regclass as rel, t.tgenabled = 'D' as off
      from pg_trigger t
     where t.tgname = 'realtime_capture' and not t.tgisinternal
     order by t.tgrelid
  loop
    perform realtime.publish(v_table.rel);
    if v_table.off then
      execute format('alter table %s disable trigger realtime_capture', v_table.rel);
    end if;
  end loop;
end $$;

-- The E.164 form of a typed number, as to_e164 gives it.
create function internal.e164_of(raw text) returns text
language sql immutable
as $$
  select case when raw is null then null
              when raw ~ '^\+[1-9][0-9]{6,14}$' then raw
              else internal.to_e164(raw) end
$$;
grant execute on function internal.e164_of(text) to authenticated, service_role;

create or replace function internal.contacts_derive_e164() returns trigger
language plpgsql
as $$
begin
  new.phone_primary_e164 := internal.e164_of(new.phone_primary);
  new.phone_mobile_e164 := internal.e164_of(new.phone_mobile);
  new.phone_alt_e164 := internal.e164_of(new.phone_alt);
  if coalesce(btrim(new.country), '') = ''
     and coalesce(new.phone_primary_e164, new.phone_mobile_e164, new.phone_alt_e164) like '+1%' then
    new.country := 'US';
  end if;
  return new;
end $$;
