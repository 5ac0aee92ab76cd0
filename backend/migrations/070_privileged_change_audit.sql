-- Privileged changes leave their audit entry in the same transaction as the change, whichever way it
-- reaches the database: route permission overrides, the outgoing-mail and telephony settings, e-mail
-- templates, payroll runs (made, approved, paid, locked, reversed) and the payroll passcode's recovery.
-- Each entry holds the values before and after.

-- The entry's author is the request's user; the gateway, which acts for a user without their token
-- (the payroll passcode functions), names that user.
create function internal.write_audit_as(p_actor uuid, p_action text, p_entity_type text, p_entity_id text,
                                        p_old_value jsonb, p_new_value jsonb)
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
  values (coalesce(auth.uid(), p_actor), p_action, p_entity_type, p_entity_id, p_old_value, p_new_value, address,
          nullif(current_setting('request.client.user_agent', true), ''))
  returning id into entry_id;
  return entry_id;
end $$;
revoke all on function internal.write_audit_as(uuid, text, text, text, jsonb, jsonb) from public;
grant execute on function internal.write_audit_as(uuid, text, text, text, jsonb, jsonb) to service_role;

create or replace function internal.write_audit(p_action text, p_entity_type text, p_entity_id text default null,
                                                p_old_value jsonb default null, p_new_value jsonb default null)
returns uuid
language sql security definer set search_path = public, pg_temp
as $$ select internal.write_audit_as(null, p_action, p_entity_type, p_entity_id, p_old_value, p_new_value) $$;

-- Changes made through the backend's interfaces: a request, or the gateway on someone's behalf. The
-- database's owner (migrations, the demo seed writing its history) records nothing. The trigger
-- functions below run with the writer's rights for this reason; writing the entry needs none.
create function internal.is_audited_writer() returns boolean
language sql stable
as $$ select current_user in ('anon', 'authenticated', 'service_role') $$;
grant execute on function internal.is_audited_writer() to anon, authenticated, service_role;

-- What of a row an entry records: everything but the bookkeeping of who touched it and when, and the
-- flags the gateway mirrors from its secrets (a refresh of those is nobody's change).
create function internal.audited_values(p_row jsonb) returns jsonb
language sql immutable
as $$
  select p_row - 'created_at' - 'created_by' - 'updated_at' - 'updated_by'
               - 'password_set' - 'api_key_set' - 'api_key_last_four' - 'webhook_key_set'
$$;
grant execute on function internal.audited_values(jsonb) to anon, authenticated, service_role;

-- One entry per change of a settings-like row. Argument 0 is the area, argument 1 what the row is
-- ("smtp_settings"), which names the action: create_, update_ or delete_ followed by it. An update that
-- changes nothing recorded leaves no entry.
create function internal.audit_row_change() returns trigger
language plpgsql set search_path = public, pg_temp
as $$
declare
  before jsonb := case when tg_op <> 'INSERT' then internal.audited_values(to_jsonb(old)) end;
  after jsonb := case when tg_op <> 'DELETE' then internal.audited_values(to_jsonb(new)) end;
  verb text := case tg_op when 'INSERT' then 'create' when 'UPDATE' then 'update' else 'delete' end;
begin
  if internal.is_audited_writer() and before is distinct from after then
    perform internal.write_audit(verb || '_' || tg_argv[1], tg_argv[0], coalesce(after, before) ->> 'id', before, after);
  end if;
  return null;
end $$;

create trigger feature_permissions_audit after insert or update or delete on public.feature_permissions
  for each row execute function internal.audit_row_change('settings', 'permission');
create trigger smtp_settings_audit after insert or update or delete on public.smtp_settings
  for each row execute function internal.audit_row_change('settings', 'smtp_settings');
create trigger telnyx_settings_audit after insert or update or delete on public.telnyx_settings
  for each row execute function internal.audit_row_change('settings', 'telnyx_settings');
create trigger email_templates_audit after insert or update or delete on public.email_templates
  for each row execute function internal.audit_row_change('email', 'email_template');

-- A payroll run: its making, and every move of its status under the name of that move. Edits of the
-- totals (which follow the items) are not moves and leave no entry.
create function internal.audit_payroll_run() returns trigger
language plpgsql set search_path = public, pg_temp
as $$
declare
  recorded text[] := array['id', 'pay_period_id', 'status', 'approved_by', 'approved_at', 'paid_by', 'paid_at',
                           'locked_at', 'employee_count', 'total_gross', 'total_deductions', 'total_net'];
  after jsonb := (select jsonb_object_agg(key, value) from jsonb_each(to_jsonb(new)) where key = any (recorded));
  before jsonb;
begin
  if not internal.is_audited_writer() then
    return null;
  end if;
  if tg_op = 'INSERT' then
    perform internal.write_audit('create_payroll_run', 'payroll', new.id::text, null, after);
  elsif new.status is distinct from old.status then
    before := (select jsonb_object_agg(key, value) from jsonb_each(to_jsonb(old)) where key = any (recorded));
    perform internal.write_audit(case new.status
                                   when 'approved' then 'approve_payroll_run'
                                   when 'paid' then 'mark_payroll_run_paid'
                                   when 'locked' then 'lock_payroll_run'
                                   when 'reversed' then 'reverse_payroll_run'
                                   else 'change_payroll_run_status'
                                 end, 'payroll', new.id::text, before, after);
  end if;
  return null;
end $$;
create trigger payroll_runs_audit after insert or update on public.payroll_runs
  for each row execute function internal.audit_payroll_run();

-- The passcode's recovery: a reset code mailed to the recovery address, and the passcode set again
-- with it. The gateway acts for the passcode's owner; the hash and the codes are never recorded.
create function internal.audit_payroll_passcode_code() returns trigger
language plpgsql set search_path = public, pg_temp
as $$
begin
  if internal.is_audited_writer() and new.purpose = 'reset' then
    perform internal.write_audit_as(new.user_id, 'request_payroll_passcode_reset', 'payroll', new.user_id::text, null,
                                    jsonb_build_object('email', new.email, 'expires_at', new.expires_at));
  end if;
  return null;
end $$;
create trigger payroll_passcode_codes_audit after insert on internal.payroll_passcode_codes
  for each row execute function internal.audit_payroll_passcode_code();

create function internal.audit_payroll_passcode() returns trigger
language plpgsql set search_path = public, pg_temp
as $$
declare
  had boolean := coalesce(old.passcode_hash, '') <> '';
begin
  if internal.is_audited_writer() and new.passcode_hash is distinct from old.passcode_hash then
    perform internal.write_audit_as(new.user_id, case when had then 'reset_payroll_passcode' else 'set_payroll_passcode' end,
                                    'payroll', new.user_id::text,
                                    jsonb_build_object('has_passcode', had, 'locked_until', old.locked_until),
                                    jsonb_build_object('has_passcode', coalesce(new.passcode_hash, '') <> '',
                                                       'locked_until', new.locked_until));
  end if;
  return null;
end $$;
create trigger payroll_passcodes_audit after update on internal.payroll_passcodes
  for each row execute function internal.audit_payroll_passcode();
