-- Privileged actions, read by super admins only. Nothing writes this table directly: procedures and
-- triggers call internal.write_audit, which takes the actor from the request's verified identity and
-- the client address and agent from the request context the gateway sets.
create table public.audit_logs (
  id          uuid primary key default gen_random_uuid(),
  user_id     uuid constraint audit_logs_user_id_fkey references public.profiles (id) on delete set null,
  action      text not null check (action ~ '^[a-z][a-z0-9_]*$'),
  entity_type text not null check (entity_type <> ''),
  entity_id   text,
  old_value   jsonb,
  new_value   jsonb,
  ip_address  inet,
  user_agent  text,
  created_at  timestamptz not null default now()
);
create index audit_logs_created_at_idx on public.audit_logs (created_at desc);

alter table public.audit_logs enable row level security;
revoke all on public.audit_logs from anon, authenticated;
grant select on public.audit_logs to authenticated;
create policy audit_logs_read on public.audit_logs for select to authenticated
  using (internal.is_super_admin());

create function internal.write_audit(p_action text, p_entity_type text, p_entity_id text default null,
                                     p_old_value jsonb default null, p_new_value jsonb default null)
returns uuid
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  entry_id uuid;
  address inet;
begin
  begin
    address := nullif(current_setting('request.client.address', true), '')::inet;
  exception when invalid_text_representation then
    address := null;  -- an address form inet does not read must not cost the action its record
  end;
  insert into public.audit_logs (user_id, action, entity_type, entity_id, old_value, new_value, ip_address, user_agent)
  values (auth.uid(), p_action, p_entity_type, p_entity_id, p_old_value, p_new_value, address,
          nullif(current_setting('request.client.user_agent', true), ''))
  returning id into entry_id;
  return entry_id;
end $$;
revoke all on function internal.write_audit(text, text, text, jsonb, jsonb) from public;
grant execute on function internal.write_audit(text, text, text, jsonb, jsonb) to authenticated, service_role;
