-- The client sheet's rows and their edit history. Staff read, add and edit rows; admins and super
-- admins delete them, and any staff member removes a spacer. The server keeps the numbers' E.164
-- forms, who edited a row last and when, and writes one history entry per change of a row.

create table public.zelmo_clients (
  id                    uuid primary key default gen_random_uuid(),
  day_id                uuid not null constraint zelmo_clients_day_id_fkey references public.zelmo_days (id) on delete cascade,
  -- The system columns, in sheet order, as the sheet's people typed them.
  note_a                text,
  note_b                text,
  date_booked           text,
  site                  text,
  tour_date             text,
  tour_time             text,
  primary_number        text,
  secondary_number      text,
  last_name             text,
  first_name            text,
  spouse_cohab          text,
  tf                    text,
  sex                   text,
  age                   text,
  score                 text,
  job                   text,
  credit                text,
  income                text,
  marital               text,
  zip                   text,
  gift1                 text,
  email                 text,
  agent_id              uuid constraint zelmo_clients_agent_id_fkey references public.profiles (id) on delete set null,
  closer                text,
  verifier              text,
  status                text,
  -- Follow the typed numbers (trigger).
  primary_number_e164   text,
  secondary_number_e164 text,
  contact_id            uuid constraint zelmo_clients_contact_id_fkey references public.contacts (id) on delete set null,
  row_color             text not null default 'white'
                        check (row_color in ('white', 'green', 'yellow', 'orange', 'red', 'blue', 'purple', 'grey')),
  -- Column key -> palette key of that cell's highlight.
  cell_highlights       jsonb not null default '{}'
                        check (jsonb_typeof(cell_highlights) = 'object'
                               and not jsonb_path_exists(cell_highlights, '$.* ? (@.type() != "string")')),
  -- Column key -> value of the columns that are not system columns.
  extra_data            jsonb not null default '{}' check (jsonb_typeof(extra_data) = 'object'),
  is_spacer             boolean not null default false,
  sort_order            integer not null default 0,
  created_at            timestamptz not null default now(),
  updated_at            timestamptz not null default now(),
  updated_by            uuid constraint zelmo_clients_updated_by_fkey references public.profiles (id) on delete set null
);
create index zelmo_clients_day_order_idx on public.zelmo_clients (day_id, sort_order desc, created_at desc);
create index zelmo_clients_updated_idx on public.zelmo_clients (updated_at desc);
create index zelmo_clients_agent_idx on public.zelmo_clients (agent_id) where agent_id is not null;
create index zelmo_clients_contact_idx on public.zelmo_clients (contact_id) where contact_id is not null;
create index zelmo_clients_updated_by_idx on public.zelmo_clients (updated_by) where updated_by is not null;
-- The search across all days looks for any part of these (case-insensitive patterns).
create index zelmo_clients_first_name_trgm_idx on public.zelmo_clients using gin (first_name extensions.gin_trgm_ops);
create index zelmo_clients_last_name_trgm_idx on public.zelmo_clients using gin (last_name extensions.gin_trgm_ops);
create index zelmo_clients_primary_number_trgm_idx on public.zelmo_clients using gin (primary_number extensions.gin_trgm_ops);
create index zelmo_clients_secondary_number_trgm_idx on public.zelmo_clients using gin (secondary_number extensions.gin_trgm_ops);
create index zelmo_clients_email_trgm_idx on public.zelmo_clients using gin (email extensions.gin_trgm_ops);

-- The server's columns, whatever a request sent: the E.164 forms, and for requests the editor and
-- the time of the change. The server's own writes (seed, procedures) keep what they give.
create function internal.zelmo_clients_stamp() returns trigger
language plpgsql
as $$
begin
  new.primary_number_e164 := internal.to_e164(new.primary_number);
  new.secondary_number_e164 := internal.to_e164(new.secondary_number);
  if internal.is_request_role() then
    new.updated_by := auth.uid();
    if tg_op = 'INSERT' then
      new.created_at := now();
    end if;
    new.updated_at := now();
  elsif tg_op = 'UPDATE' and new.updated_at is not distinct from old.updated_at then
    new.updated_at := now();
  end if;
  return new;
end $$;
create trigger zelmo_clients_stamp before insert or update on public.zelmo_clients
  for each row execute function internal.zelmo_clients_stamp();

create table public.zelmo_row_history (
  id         uuid primary key default gen_random_uuid(),
  row_id     uuid not null constraint zelmo_row_history_row_id_fkey references public.zelmo_clients (id) on delete cascade,
  -- Changed field -> {"from", "to"}, in sheet order; json, not jsonb, which would sort the keys.
  changes    json not null,
  -- The only key to profiles, so that "changed_by:profiles(...)" needs no hint.
  changed_by uuid constraint zelmo_row_history_changed_by_fkey references public.profiles (id) on delete set null,
  created_at timestamptz not null default now()
);
create index zelmo_row_history_row_idx on public.zelmo_row_history (row_id, created_at desc);
create index zelmo_row_history_changed_by_idx on public.zelmo_row_history (changed_by) where changed_by is not null;

-- One entry per update that changes what people see of a row: the system columns in sheet order,
-- then each changed key of "extra_data" (in column order, unknown keys last by name), then the row
-- colour. Highlights, ordering and the server's own columns are left out. An absent extra key and a
-- null one are the same "no value".
create function internal.zelmo_clients_history() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_changes json;
begin
  with system_fields as (
    select f.ord, f.field, to_jsonb(old) -> f.field as before, to_jsonb(new) -> f.field as after
      from unnest(array['note_a', 'note_b', 'date_booked', 'site', 'tour_date', 'tour_time', 'primary_number',
                        'secondary_number', 'last_name', 'first_name', 'spouse_cohab', 'tf', 'sex', 'age', 'score',
                        'job', 'credit', 'income', 'marital', 'zip', 'gift1', 'email', 'agent_id', 'closer',
                        'verifier', 'status']) with ordinality as f (field, ord)
  ), extra_keys as (
    select jsonb_object_keys(old.extra_data) as field
    union
    select jsonb_object_keys(new.extra_data)
  ), extra_fields as (
    select 100 + row_number() over (order by d.sort_order desc nulls last, k.field) as ord, k.field,
           coalesce(old.extra_data -> k.field, 'null') as before, coalesce(new.extra_data -> k.field, 'null') as after
      from extra_keys k
      left join public.zelmo_column_defs d on d.column_key = k.field and not d.is_system
  ), fields as (
    select * from system_fields
    union all
    select * from extra_fields
    union all
    select 1000000, 'row_color', to_jsonb(old.row_color), to_jsonb(new.row_color)
  )
  select json_object_agg(field, json_build_object('from', before, 'to', after) order by ord)
    into v_changes
    from fields
   where before is distinct from after;

  if v_changes is not null then
    insert into public.zelmo_row_history (row_id, changes, changed_by) values (new.id, v_changes, auth.uid());
  end if;
  return null;
end $$;
create trigger zelmo_clients_history after update on public.zelmo_clients
  for each row execute function internal.zelmo_clients_history();

alter table public.zelmo_clients enable row level security;
grant select, delete on public.zelmo_clients to authenticated;
grant insert (day_id, is_spacer, sort_order, note_a, note_b, date_booked, site, tour_date, tour_time, primary_number,
              secondary_number, last_name, first_name, spouse_cohab, tf, sex, age, score, job, credit, income, marital,
              zip, gift1, email, agent_id, closer, verifier, status, row_color, cell_highlights, extra_data, updated_by)
  on public.zelmo_clients to authenticated;
grant update (note_a, note_b, date_booked, site, tour_date, tour_time, primary_number, secondary_number, last_name,
              first_name, spouse_cohab, tf, sex, age, score, job, credit, income, marital, zip, gift1, email, agent_id,
              closer, verifier, status, row_color, cell_highlights, extra_data, updated_by)
  on public.zelmo_clients to authenticated;
create policy zelmo_clients_read on public.zelmo_clients for select to authenticated using ((select internal.is_staff()));
create policy zelmo_clients_insert on public.zelmo_clients for insert to authenticated with check ((select internal.is_staff()));
create policy zelmo_clients_update on public.zelmo_clients for update to authenticated
  using ((select internal.is_staff())) with check ((select internal.is_staff()));
create policy zelmo_clients_delete on public.zelmo_clients for delete to authenticated
  using ((select internal.is_admin()) or (is_spacer and (select internal.is_staff())));

alter table public.zelmo_row_history enable row level security;
grant select on public.zelmo_row_history to authenticated;
create policy zelmo_row_history_read on public.zelmo_row_history for select to authenticated
  using ((select internal.is_staff()));

select realtime.publish('public.zelmo_clients');
select realtime.publish('public.zelmo_row_history');

-- The sheet's agent column offers every active staff member, also to agents, who see only their own
-- profile row whole: the staff directory carries the active flag as well.
create or replace view internal.staff_directory with (security_barrier) as
  select p.id, p.full_name, p.avatar_url, p.role, p.is_active
    from public.profiles p
   where auth.uid() is not null and p.role in ('super_admin', 'admin', 'agent');
