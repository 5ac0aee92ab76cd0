-- Provider events already handled, by the provider's event id: a redelivered event is acknowledged
-- and not handled again.
create table internal.webhook_events (
  event_id    text primary key,
  function    text not null,
  event_type  text not null,
  received_at timestamptz not null default now()
);
grant select, insert on internal.webhook_events to service_role;
