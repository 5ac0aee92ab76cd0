-- Bookings as agents submit them and supervisors work them through their stages. The stage, the
-- reference, the delivery states of the confirmation and the submission and confirmation stamps are
-- the server's: triggers set them on insert and refuse clients' changes to them, and the stage moves
-- only through the procedures of the next migration, each leaving a history row.

-- Categories: who made them, and when they last changed.
alter table public.booking_categories
  add column created_by uuid constraint booking_categories_created_by_fkey references public.profiles (id) on delete set null,
  add column updated_at timestamptz not null default now();
create trigger booking_categories_touch before update on public.booking_categories
  for each row execute function internal.touch_updated_at();

create function internal.booking_categories_stamp() returns trigger
language plpgsql
as $$
begin
  if internal.is_request_role() then
    new.created_by := auth.uid();
    new.created_at := now();
  end if;
  return new;
end $$;
create trigger booking_categories_stamp before insert on public.booking_categories
  for each row execute function internal.booking_categories_stamp();

-- The placeholder table of the core becomes the booking itself. Rows kept from it move to a category of
-- their own; rows without an owner cannot be bookings and go.
alter table public.bookings drop constraint bookings_booking_status_check;
alter table public.bookings drop constraint bookings_agent_id_fkey;
alter table public.bookings alter column reference drop default;
alter table public.bookings alter column agent_id drop default;
delete from public.bookings where agent_id is null;

alter table public.bookings
  add column category_id      uuid,
  add column contact_id       uuid constraint bookings_contact_id_fkey references public.contacts (id) on delete set null,
  add column lead_id          uuid constraint bookings_lead_id_fkey references public.leads (id) on delete set null,
  add column name             text,
  add column age              integer constraint bookings_age_check check (age between 1 and 130),
  add column lt_type          text,
  add column country          text,
  add column civil_status     text,
  add column number           text not null default '',
  add column number_e164      text,
  add column number_note      text,
  add column email            text not null default '',
  add column schedule_date    date,
  add column schedule_time    time,
  add column timezone         text not null default 'PST',
  add column leads_source     text,
  add column dialer           text,
  add column remarks          text,
  add column email_status     text not null default 'not_sent',
  add column sms_status       text not null default 'not_sent',
  add column submitted_at     timestamptz,
  add column confirmed_by     uuid constraint bookings_confirmed_by_fkey references public.profiles (id) on delete set null,
  add column confirmed_at     timestamptz,
  add column rejection_reason text,
  add column return_note      text,
  add column edit_requested   boolean not null default false;

do $$
declare
  v_category uuid;
begin
  if exists (select from public.bookings) then
    insert into public.booking_categories (name, color, sort_order) values ('General', '#0F6CBD', 0) returning id into v_category;
    update public.bookings
       set category_id = v_category,
           name = coalesce(nullif(btrim(customer_name), ''), 'Unknown client'),
           remarks = notes,
           schedule_date = (scheduled_at at time zone 'UTC')::date,
           schedule_time = (scheduled_at at time zone 'UTC')::time,
           timezone = 'UTC',
           submitted_at = created_at,
           booking_status = case booking_status when 'completed' then 'confirmed' when 'cancelled' then 'rejected'
                                                else booking_status end;
  end if;
end $$;

alter table public.bookings
  drop column customer_name,
  drop column scheduled_at,
  drop column notes,
  alter column category_id set not null,
  alter column agent_id set not null,
  alter column name set not null,
  add constraint bookings_category_id_fkey foreign key (category_id) references public.booking_categories (id) on delete restrict,
  add constraint bookings_agent_id_fkey foreign key (agent_id) references public.profiles (id) on delete restrict,
  add constraint bookings_name_check check (btrim(name) <> '' and char_length(name) <= 200),
  add constraint bookings_booking_status_check
    check (booking_status in ('pending', 'calling', 'voice_mail', 'hangup', 'confirmed', 'rejected', 'returned')),
  add constraint bookings_email_status_check check (email_status in ('not_sent', 'sending', 'sent', 'failed')),
  add constraint bookings_sms_status_check check (sms_status in ('not_sent', 'sending', 'sent', 'failed')),
  add constraint bookings_reference_key unique (reference);

update public.bookings set number_e164 = internal.to_e164(number) where number <> '';

-- References read "BK-<year>-<number>", the number at least five digits and never reused.
create sequence internal.booking_reference_seq;
create function internal.next_booking_reference() returns text
language sql volatile security definer set search_path = pg_catalog, pg_temp
as $$
  select 'BK-' || to_char(now(), 'YYYY') || '-' || case when n < 100000 then lpad(n::text, 5, '0') else n::text end
    from (select nextval('internal.booking_reference_seq') as n) s
$$;
grant execute on function internal.next_booking_reference() to authenticated, service_role;

-- Whatever a client sends, a new booking starts pending, unsent and unflagged, with the server's
-- reference and submission time. The server's own writes (seeds, procedures) may bring their own.
create function internal.bookings_before_insert() returns trigger
language plpgsql
as $$
begin
  if internal.is_request_role() then
    new.reference := internal.next_booking_reference();
    new.booking_status := 'pending';
    new.email_status := 'not_sent';
    new.sms_status := 'not_sent';
    new.edit_requested := false;
    new.submitted_at := now();
    new.confirmed_by := null;
    new.confirmed_at := null;
    new.rejection_reason := null;
    new.return_note := null;
    new.created_at := now();
    new.updated_at := now();
  else
    new.reference := coalesce(new.reference, internal.next_booking_reference());
    new.submitted_at := coalesce(new.submitted_at, new.created_at, now());
  end if;
  new.number_e164 := internal.to_e164(new.number);
  return new;
end $$;
create trigger bookings_before_insert before insert on public.bookings
  for each row execute function internal.bookings_before_insert();

-- A client changes only a booking's details; the owner only while the booking is pending, returned or
-- has an edit request. Supervisors edit every booking's details.
create function internal.bookings_before_update() returns trigger
language plpgsql
as $$
begin
  if internal.is_request_role() then
    if (to_jsonb(new) - 'category_id' - 'name' - 'age' - 'lt_type' - 'country' - 'civil_status' - 'number' - 'number_e164'
          - 'number_note' - 'email' - 'schedule_date' - 'schedule_time' - 'timezone' - 'leads_source' - 'dialer' - 'remarks'
          - 'updated_at')
       is distinct from
       (to_jsonb(old) - 'category_id' - 'name' - 'age' - 'lt_type' - 'country' - 'civil_status' - 'number' - 'number_e164'
          - 'number_note' - 'email' - 'schedule_date' - 'schedule_time' - 'timezone' - 'leads_source' - 'dialer' - 'remarks'
          - 'updated_at') then
      raise exception 'Only the booking''s details can be changed here; its stage, reference, delivery and owner are kept by the server.'
        using errcode = '42501';
    end if;
    if not (select internal.is_admin())
       and old.booking_status not in ('pending', 'returned') and not old.edit_requested then
      raise exception 'This booking is locked. Request an edit first.' using errcode = '42501';
    end if;
  end if;
  new.number_e164 := internal.to_e164(new.number);
  return new;
end $$;
create trigger bookings_before_update before update on public.bookings
  for each row execute function internal.bookings_before_update();

-- Lists: newest first (with nulls last, as the screens ask), per agent, per stage and per category.
create index bookings_created_list_idx on public.bookings (created_at desc nulls last);
create index bookings_agent_created_list_idx on public.bookings (agent_id, created_at desc nulls last);
-- Stage counts read only this index: the agent column is what the row rule asks of each row.
create index bookings_status_idx on public.bookings (booking_status, category_id, agent_id);
create index bookings_category_idx on public.bookings (category_id);
create index bookings_contact_idx on public.bookings (contact_id) where contact_id is not null;
create index bookings_lead_idx on public.bookings (lead_id) where lead_id is not null;
create index bookings_confirmed_by_idx on public.bookings (confirmed_by) where confirmed_by is not null;
-- The search matches any part of the name, e-mail, number as typed or reference.
create index bookings_name_trgm_idx on public.bookings using gin (name extensions.gin_trgm_ops);
create index bookings_email_trgm_idx on public.bookings using gin (email extensions.gin_trgm_ops);
create index bookings_number_trgm_idx on public.bookings using gin (number extensions.gin_trgm_ops);
create index bookings_reference_trgm_idx on public.bookings using gin (reference extensions.gin_trgm_ops);

-- Each stage a booking enters, with who moved it and why. Written by the server only.
create table public.booking_status_history (
  id          uuid primary key default gen_random_uuid(),
  booking_id  uuid not null constraint booking_status_history_booking_id_fkey
              references public.bookings (id) on delete cascade,
  from_status text,
  to_status   text not null,
  note        text,
  changed_by  uuid constraint booking_status_history_changed_by_fkey references public.profiles (id) on delete set null,
  created_at  timestamptz not null default now()
);
create index booking_status_history_booking_idx on public.booking_status_history (booking_id, created_at desc);

-- One history row, by the caller.
create function internal.log_booking_move(p_booking_id uuid, p_from text, p_to text, p_note text) returns void
language sql security definer set search_path = public, pg_temp
as $$
  insert into public.booking_status_history (booking_id, from_status, to_status, note, changed_by)
  values (p_booking_id, p_from, p_to, p_note, auth.uid())
$$;
revoke all on function internal.log_booking_move(uuid, text, text, text) from public;

-- A client's submission opens the history. The server's own inserts (seeds, imports) bring theirs.
create function internal.bookings_log_submission() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  perform internal.log_booking_move(new.id, null, new.booking_status, 'Submitted');
  return null;
end $$;
create trigger bookings_log_submission after insert on public.bookings
  for each row when (current_user in ('anon', 'authenticated')) execute function internal.bookings_log_submission();

-- Agents read, submit (as themselves) and edit their own bookings; supervisors reach all of them;
-- members none. Nobody deletes a booking. The history follows its booking.
drop policy bookings_read on public.bookings;
drop policy bookings_write on public.bookings;
revoke delete on public.bookings from authenticated;
create policy bookings_read on public.bookings for select to authenticated
  using ((select internal.is_admin()) or (agent_id = (select auth.uid()) and (select internal.app_role()) = 'agent'));
create policy bookings_insert on public.bookings for insert to authenticated
  with check ((select internal.is_admin()) or (agent_id = (select auth.uid()) and (select internal.app_role()) = 'agent'));
create policy bookings_update on public.bookings for update to authenticated
  using ((select internal.is_admin()) or (agent_id = (select auth.uid()) and (select internal.app_role()) = 'agent'))
  with check ((select internal.is_admin()) or (agent_id = (select auth.uid()) and (select internal.app_role()) = 'agent'));

alter table public.booking_status_history enable row level security;
grant select on public.booking_status_history to authenticated;
create policy booking_status_history_read on public.booking_status_history for select to authenticated
  using (exists (select 1 from public.bookings b where b.id = booking_id));
