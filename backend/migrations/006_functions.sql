-- State behind the server functions: reset codes, a local outbox in place of e-mail, and which
-- server secrets are configured (only whether they are set, never their values).
create table auth.password_reset_codes (
  id         uuid primary key default gen_random_uuid(),
  user_id    uuid not null references auth.users (id) on delete cascade,
  code_hash  text not null,
  attempts   integer not null default 0,
  expires_at timestamptz not null,
  used_at    timestamptz,
  created_at timestamptz not null default now()
);
create index password_reset_codes_user_idx on auth.password_reset_codes (user_id, created_at desc);
grant select, insert, update, delete on auth.password_reset_codes to service_role;

-- Messages the system would e-mail; developers read them with psql. Not exposed to request roles.
create table public.dev_outbox (
  id         bigserial primary key,
  recipient  text not null,
  subject    text not null,
  body       text not null,
  created_at timestamptz not null default now()
);
alter table public.dev_outbox enable row level security;
revoke all on public.dev_outbox from anon, authenticated;
grant insert on public.dev_outbox to service_role;
grant usage on sequence public.dev_outbox_id_seq to service_role;

create table internal.server_secrets (
  name   text primary key,
  is_set boolean not null default false
);
grant select on internal.server_secrets to service_role;
insert into internal.server_secrets (name) values
  ('smtp_password'), ('telnyx_api_key'), ('telnyx_webhook_key');
