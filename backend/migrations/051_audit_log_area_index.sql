-- The audit log is read newest first, often within one area.
create index audit_logs_entity_type_created_at_idx on public.audit_logs (entity_type, created_at desc);
