-- A delete is logged with the whole old row, whatever the table's replica identity: the gateway tells a
-- subscriber of a delete only when its read rules let it see the row as it was, and those rules read
-- columns beyond the key. Subscribers still receive only the key of a deleted row. Updates keep logging
-- the old values the replica identity keeps.
create or replace function realtime.capture_change() returns trigger
language plpgsql security definer set search_path = pg_catalog, pg_temp
as $$
declare
  log_id bigint;
begin
  insert into realtime.change_log (schema_name, table_name, change_type, record, old_record)
  values (tg_table_schema, tg_table_name, tg_op,
          case when tg_op = 'DELETE' then null else to_json(new) end,
          case tg_op when 'DELETE' then to_json(old)
                     when 'UPDATE' then realtime.old_values(tg_relid, to_json(old)) end)
  returning id into log_id;
  perform pg_notify('zelmo_changes', log_id::text);
  return null;
end $$;
