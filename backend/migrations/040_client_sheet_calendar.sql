-- The client sheet's calendar: years, their months and the days that hold the sheet's rows. Staff
-- read it; admins and super admins add to it. The server names each day and orders it.

create table public.zelmo_years (
  id         uuid primary key default gen_random_uuid(),
  year       integer not null check (year between 1900 and 2999),
  created_by uuid constraint zelmo_years_created_by_fkey references public.profiles (id) on delete set null,
  created_at timestamptz not null default now(),
  constraint zelmo_years_year_key unique (year)
);

-- Whoever inserts the year created it, whatever the request said.
create function internal.zelmo_years_stamp() returns trigger
language plpgsql
as $$
begin
  if internal.is_request_role() then
    new.created_by := auth.uid();
    new.created_at := now();
  end if;
  return new;
end $$;
create trigger zelmo_years_stamp before insert on public.zelmo_years
  for each row execute function internal.zelmo_years_stamp();

create table public.zelmo_months (
  id           uuid primary key default gen_random_uuid(),
  year_id      uuid not null constraint zelmo_months_year_id_fkey references public.zelmo_years (id) on delete cascade,
  name         text not null check (btrim(name) <> '' and char_length(name) <= 40),
  month_number integer not null check (month_number between 1 and 12),
  sort_order   integer not null default 0,
  created_at   timestamptz not null default now(),
  constraint zelmo_months_year_id_month_number_key unique (year_id, month_number)
);

create table public.zelmo_days (
  id         uuid primary key default gen_random_uuid(),
  month_id   uuid not null constraint zelmo_days_month_id_fkey references public.zelmo_months (id) on delete cascade,
  day_date   date not null,
  -- Both follow day_date (trigger): "Thu, Mar 5", and the date as the number YYYYMMDD.
  day_label  text not null default '',
  sort_order integer not null default 0,
  created_at timestamptz not null default now(),
  constraint zelmo_days_month_id_day_date_key unique (month_id, day_date)
);
create index zelmo_days_month_date_idx on public.zelmo_days (month_id, day_date desc);

-- Without the TM prefix, to_char spells day and month names in English whatever the server's locale.
create function internal.zelmo_days_label() returns trigger
language plpgsql
as $$
begin
  new.day_label := to_char(new.day_date, 'Dy, Mon FMDD');
  new.sort_order := to_char(new.day_date, 'YYYYMMDD')::integer;
  return new;
end $$;
create trigger zelmo_days_label before insert or update on public.zelmo_days
  for each row execute function internal.zelmo_days_label();

alter table public.zelmo_years enable row level security;
grant select on public.zelmo_years to authenticated;
grant insert (year, created_by) on public.zelmo_years to authenticated;
create policy zelmo_years_read on public.zelmo_years for select to authenticated using ((select internal.is_staff()));
create policy zelmo_years_insert on public.zelmo_years for insert to authenticated with check ((select internal.is_admin()));

alter table public.zelmo_months enable row level security;
grant select on public.zelmo_months to authenticated;
grant insert (year_id, name, month_number, sort_order) on public.zelmo_months to authenticated;
create policy zelmo_months_read on public.zelmo_months for select to authenticated using ((select internal.is_staff()));
create policy zelmo_months_insert on public.zelmo_months for insert to authenticated with check ((select internal.is_admin()));

alter table public.zelmo_days enable row level security;
grant select on public.zelmo_days to authenticated;
grant insert (month_id, day_date) on public.zelmo_days to authenticated;
create policy zelmo_days_read on public.zelmo_days for select to authenticated using ((select internal.is_staff()));
create policy zelmo_days_insert on public.zelmo_days for insert to authenticated with check ((select internal.is_admin()));

select realtime.publish('public.zelmo_years');
select realtime.publish('public.zelmo_months');
select realtime.publish('public.zelmo_days');
