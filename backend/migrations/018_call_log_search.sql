-- The call history searches numbers by any part of them (case-insensitive substring patterns);
-- trigram indexes serve those patterns. The extension gets a schema of its own, so its functions
-- are not exposed as remote procedures.
create schema if not exists extensions;
create extension if not exists pg_trgm with schema extensions;

create index call_logs_from_number_trgm_idx on public.call_logs using gin (from_number extensions.gin_trgm_ops);
create index call_logs_to_number_trgm_idx on public.call_logs using gin (to_number extensions.gin_trgm_ops);
