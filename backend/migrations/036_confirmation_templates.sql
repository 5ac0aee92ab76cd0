-- What the confirmation of a booking sends: one e-mail template per booking category, SMS templates
-- (one active confirmation text per category), and the log of every e-mail the server tried to send.
-- Super admins keep the templates and read the log; only the server writes the log.

create table public.email_templates (
  id          uuid primary key default gen_random_uuid(),
  category_id uuid not null constraint email_templates_category_id_key unique
              constraint email_templates_category_id_fkey references public.booking_categories (id) on delete cascade,
  subject     text not null default '',
  body_html   text not null default '',
  cc          jsonb not null default '[]' check (jsonb_typeof(cc) = 'array'),
  bcc         jsonb not null default '[]' check (jsonb_typeof(bcc) = 'array'),
  is_active   boolean not null default true,
  created_by  uuid constraint email_templates_created_by_fkey references public.profiles (id) on delete set null,
  created_at  timestamptz not null default now(),
  updated_at  timestamptz not null default now()
);
create trigger email_templates_touch before update on public.email_templates
  for each row execute function internal.touch_updated_at();

create table public.sms_templates (
  id                  uuid primary key default gen_random_uuid(),
  name                text not null check (btrim(name) <> '' and char_length(name) <= 200),
  category            text not null default 'custom',
  body                text not null default '',
  -- The body's placeholder keys in order of appearance.
  variables           jsonb not null default '[]' check (jsonb_typeof(variables) = 'array'),
  is_active           boolean not null default true,
  booking_category_id uuid constraint sms_templates_booking_category_id_fkey
                      references public.booking_categories (id) on delete set null,
  created_by          uuid constraint sms_templates_created_by_fkey references public.profiles (id) on delete set null,
  created_at          timestamptz not null default now(),
  updated_at          timestamptz not null default now()
);
create unique index sms_templates_one_active_per_category_idx on public.sms_templates (booking_category_id)
  where is_active and booking_category_id is not null;
create trigger sms_templates_touch before update on public.sms_templates
  for each row execute function internal.touch_updated_at();

-- The author of a template is whoever saves it.
create function internal.templates_stamp() returns trigger
language plpgsql
as $$
begin
  if internal.is_request_role() then
    new.created_by := auth.uid();
  end if;
  return new;
end $$;
create trigger email_templates_stamp before insert or update on public.email_templates
  for each row execute function internal.templates_stamp();
create trigger sms_templates_stamp before insert on public.sms_templates
  for each row execute function internal.templates_stamp();

-- One row per attempt to send an e-mail; "status" takes the delivery states of the booking channels.
create table public.email_logs (
  id            uuid primary key default gen_random_uuid(),
  booking_id    uuid constraint email_logs_booking_id_fkey references public.bookings (id) on delete set null,
  recipient     text not null default '',
  subject       text,
  status        text not null default 'sending' check (status in ('not_sent', 'sending', 'sent', 'failed')),
  error_message text,
  attempt       integer not null default 1 check (attempt >= 1),
  sent_at       timestamptz,
  created_at    timestamptz not null default now()
);
create index email_logs_created_list_idx on public.email_logs (created_at desc nulls last);
create index email_logs_booking_idx on public.email_logs (booking_id) where booking_id is not null;

alter table public.email_templates enable row level security;
alter table public.sms_templates enable row level security;
alter table public.email_logs enable row level security;
grant select, insert, update, delete on public.email_templates, public.sms_templates to authenticated;
grant select on public.email_logs to authenticated;
create policy email_templates_super_admin on public.email_templates for all to authenticated
  using ((select internal.is_super_admin())) with check ((select internal.is_super_admin()));
create policy sms_templates_super_admin on public.sms_templates for all to authenticated
  using ((select internal.is_super_admin())) with check ((select internal.is_super_admin()));
create policy email_logs_read on public.email_logs for select to authenticated
  using ((select internal.is_super_admin()));

select realtime.publish('public.email_templates');
select realtime.publish('public.sms_templates');
select realtime.publish('public.email_logs');
