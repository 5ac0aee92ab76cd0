-- The client sheet's column definitions. The 26 system columns are columns of "zelmo_clients";
-- any other definition names a key of a row's "extra_data". Kept here, never by clients.
-- Lists are read highest "sort_order" first, so the first column carries the largest number.

create table public.zelmo_column_defs (
  id          uuid primary key default gen_random_uuid(),
  column_key  text not null check (column_key ~ '^[a-z][a-z0-9_]{0,62}$'),
  label       text not null check (btrim(label) <> ''),
  data_type   text not null default 'text'
              check (data_type in ('text', 'number', 'date', 'time', 'dropdown', 'agent', 'phone')),
  -- The choices of a dropdown column, as texts.
  options     jsonb not null default '[]'
              check (jsonb_typeof(options) = 'array' and not jsonb_path_exists(options, '$[*] ? (@.type() != "string")')),
  is_system   boolean not null default false,
  is_visible  boolean not null default true,
  width       double precision not null default 140 check (width > 0),
  sort_order  integer not null default 0,
  created_at  timestamptz not null default now(),
  constraint zelmo_column_defs_column_key_key unique (column_key)
);

insert into public.zelmo_column_defs (column_key, label, data_type, options, width, sort_order, is_system)
select d.column_key, d.label, d.data_type, d.options::jsonb, d.width, (27 - d.position) * 10, true
  from (values
    (1, 'note_a', 'Note A', 'text', '[]', 180),
    (2, 'note_b', 'Note B', 'text', '[]', 160),
    (3, 'date_booked', 'Date Booked', 'date', '[]', 110),
    (4, 'site', 'Site', 'dropdown', '["Orlando", "Las Vegas", "Branson", "Myrtle Beach", "Gatlinburg"]', 120),
    (5, 'tour_date', 'Tour Date', 'date', '[]', 110),
    (6, 'tour_time', 'Tour Time', 'time', '[]', 90),
    (7, 'primary_number', 'Primary Number', 'phone', '[]', 170),
    (8, 'secondary_number', 'Secondary Number', 'phone', '[]', 170),
    (9, 'last_name', 'Last Name', 'text', '[]', 130),
    (10, 'first_name', 'First Name', 'text', '[]', 130),
    (11, 'spouse_cohab', 'Spouse / Cohab', 'text', '[]', 130),
    (12, 'tf', 'TF', 'dropdown', '["T", "F"]', 60),
    (13, 'sex', 'Sex', 'dropdown', '["M", "F"]', 60),
    (14, 'age', 'Age', 'number', '[]', 70),
    (15, 'score', 'Score', 'number', '[]', 70),
    (16, 'job', 'Job', 'text', '[]', 140),
    (17, 'credit', 'Credit', 'dropdown', '["Excellent", "Good", "Fair", "Poor"]', 100),
    (18, 'income', 'Income', 'number', '[]', 100),
    (19, 'marital', 'Marital', 'dropdown', '["Married", "Cohab", "Single", "Divorced", "Widowed"]', 100),
    (20, 'zip', 'Zip', 'text', '[]', 80),
    (21, 'gift1', 'Gift', 'dropdown', '["Cruise", "Hotel stay", "Dinner for two", "Gift card"]', 130),
    (22, 'email', 'Email', 'text', '[]', 200),
    (23, 'agent_id', 'Agent', 'agent', '[]', 150),
    (24, 'closer', 'Closer', 'text', '[]', 120),
    (25, 'verifier', 'Verifier', 'text', '[]', 120),
    (26, 'status', 'Status', 'dropdown', '["Booked", "Confirmed", "Showed", "No show", "Rescheduled", "Cancelled"]', 120)
  ) as d (position, column_key, label, data_type, options, width);

alter table public.zelmo_column_defs enable row level security;
grant select on public.zelmo_column_defs to authenticated;
create policy zelmo_column_defs_read on public.zelmo_column_defs for select to authenticated
  using ((select internal.is_staff()));

select realtime.publish('public.zelmo_column_defs');
