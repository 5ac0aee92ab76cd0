-- Change feed for realtime subscriptions. Triggers log each row change and NOTIFY only the log id
-- (NOTIFY payloads are capped at 8000 bytes); the gateway reads the row and checks visibility per
-- subscriber before delivering it.
create schema if not exists realtime;
grant usage on schema realtime to service_role;

create table realtime.change_log (
  id           bigserial primary key,
  schema_name  text not null,
  table_name   text not null,
  change_type  text not null check (change_type in ('INSERT', 'UPDATE', 'DELETE')),
  record       json,
  old_record   json,
  committed_at timestamptz not null default clock_timestamp()
);
grant select, delete on realtime.change_log to service_role;

-- Old values are the primary key only unless the table keeps full replica identity.
create function realtime.old_values(rel oid, old_row json) returns json
language sql stable
as $$
  select case
    when (select relreplident from pg_class where oid = rel) = 'f' then old_row
    else (select json_object_agg(a.attname, old_row -> a.attname::text)
            from pg_index i
            join pg_attribute a on a.attrelid = i.indrelid and a.attnum = any (i.indkey)
           where i.indrelid = rel and i.indisprimary)
  end
$$;

create function realtime.capture_change() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  log_id bigint;
begin
  insert into realtime.change_log (schema_name, table_name, change_type, record, old_record)
  values (tg_table_schema, tg_table_name, tg_op,
          case when tg_op = 'DELETE' then null else to_json(new) end,
          case when tg_op = 'INSERT' then null else realtime.old_values(tg_relid, to_json(old)) end)
  returning id into log_id;
  perform pg_notify('zelmo_changes', log_id::text);
  return null;
end $$;

-- Adds a table to the realtime feed; later migrations call it for each new table.
create function realtime.publish(rel regclass) returns void
language plpgsql
as $$
begin
  execute format('drop trigger if exists realtime_capture on %s', rel);
  execute format('create trigger realtime_capture after insert or update or delete on %s '
                 'for each row execute function realtime.capture_change()', rel);
end $$;

select realtime.publish(c.oid::regclass)
  from pg_class c join pg_namespace n on n.oid = c.relnamespace
 where n.nspname = 'public' and c.relkind = 'r';
