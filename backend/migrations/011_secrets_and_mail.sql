-- Server secrets now live as files in the gateway's state folder, and mail goes out over SMTP, so the
-- secret flags table and the development outbox give way to the outgoing-mail settings.
drop table internal.server_secrets;
drop table public.dev_outbox;

-- The one row of outgoing-mail settings. There is no password column: the password is the server
-- secret SMTP_PASSWORD, and "password_set" only tells whether it exists (kept current by the gateway).
create table public.smtp_settings (
  id          uuid primary key default gen_random_uuid(),
  host        text not null default '',
  port        integer not null default 587 check (port between 1 and 65535),
  username    text not null default '',
  encryption  text not null default 'tls',
  from_name   text not null default '',
  from_email  text not null default '',
  reply_to    text,
  is_active   boolean not null default true,
  updated_by  uuid references public.profiles (id) on delete set null,
  password_set boolean not null default false,
  updated_at  timestamptz not null default now()
);

-- A refresh of the secret flag is not a change anyone made, so it leaves the change time alone.
create function internal.smtp_settings_touch() returns trigger
language plpgsql
as $$
begin
  if (to_jsonb(new) - 'password_set' - 'updated_at') is distinct from (to_jsonb(old) - 'password_set' - 'updated_at') then
    new.updated_at := now();
  end if;
  return new;
end $$;
create trigger smtp_settings_touch before update on public.smtp_settings
  for each row execute function internal.smtp_settings_touch();

alter table public.smtp_settings enable row level security;
grant select on public.smtp_settings to authenticated;
-- The flag is the gateway's to keep: people may change every other setting.
grant update (host, port, username, encryption, from_name, from_email, reply_to, is_active, updated_by)
  on public.smtp_settings to authenticated;
create policy smtp_settings_read on public.smtp_settings for select to authenticated
  using (internal.is_super_admin());
create policy smtp_settings_update on public.smtp_settings for update to authenticated
  using (internal.is_super_admin()) with check (internal.is_super_admin());

insert into public.smtp_settings (from_name, from_email) values ('Zelmo Call Center', 'no-reply@zelmo.local');
