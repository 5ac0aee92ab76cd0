-- User administration: super admins create, edit, (de)activate, reset and delete accounts and give or
-- take softphone credentials, through the "create-user" and "provision-sip-credential" functions. The
-- procedures below run as the caller, check that the caller is an active super admin themselves, and
-- write one audit entry per action; no password or SIP secret ever reaches an audit value.

-- A deleted account keeps its row (history points at it) but is never listed and cannot sign in.
alter table public.profiles add column deleted_at timestamptz;

-- The provider connection new softphone credentials are made on.
alter table public.telnyx_settings add column if not exists connection_id text;

create function internal.require_user_admin() returns void
language plpgsql stable
as $$
begin
  if not internal.is_super_admin() then
    raise exception 'Only super admins can manage users.' using errcode = '42501', hint = 'forbidden';
  end if;
end $$;

-- The account an action applies to, locked for the rest of the transaction, after the checks that
-- keep a super admin from locking themselves out.
create function internal.managed_user(p_action text, p_user_id uuid, p_role text default null,
                                      p_is_active boolean default null) returns public.profiles
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  target public.profiles;
begin
  perform internal.require_user_admin();
  select * into target from public.profiles where id = p_user_id and deleted_at is null for update;
  if not found then
    raise exception 'That user no longer exists.' using errcode = 'P0002', hint = 'user_not_found';
  end if;
  if target.id = auth.uid() then
    if p_action = 'set_active' and p_is_active is false then
      raise exception 'You cannot deactivate your own account.' using errcode = '42501', hint = 'own_account';
    elsif p_action = 'delete' then
      raise exception 'You cannot delete yourself.' using errcode = '42501', hint = 'own_account';
    elsif p_action = 'update' and (p_role is distinct from 'super_admin' or p_is_active is false) then
      raise exception 'You cannot remove your own super admin access.' using errcode = '42501', hint = 'own_account';
    end if;
  end if;
  return target;
end $$;

-- The credential the account holds, after the checks of `p_action`: run before the provider is asked
-- to delete it, so a refused action deletes nothing.
create function internal.admin_check(p_action text, p_user_id uuid, p_role text, p_is_active boolean) returns jsonb
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  return to_jsonb(nullif(btrim((internal.managed_user(p_action, p_user_id, p_role, p_is_active)).telnyx_credential_id), ''));
end $$;

-- The account loses access at once: every session (and so every refresh token) ends, it shows as
-- offline, and its softphone credential is forgotten (the caller deleted it at the provider first).
create function internal.cut_off_user(p_user_id uuid) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  delete from auth.sessions where user_id = p_user_id;
  update public.profiles
     set presence = 'offline', telnyx_credential_id = null, sip_username = null
   where id = p_user_id;
end $$;

create function internal.audited_profile(p public.profiles) returns jsonb
language sql immutable
as $$
  select jsonb_build_object('full_name', p.full_name, 'email', p.email, 'role', p.role,
                            'extension', p.extension, 'is_active', p.is_active)
$$;

-- Turns a unique violation on the account's e-mail or extension into the sentence people read.
create function internal.raise_taken(p_constraint text) returns void
language plpgsql
as $$
begin
  if p_constraint = 'profiles_extension_key' then
    raise exception 'That extension is already taken.' using errcode = '23505', hint = 'extension_taken';
  end if;
  raise exception 'An account with that email already exists.' using errcode = '23505', hint = 'email_taken';
end $$;

create function internal.admin_create_user(p_full_name text, p_email text, p_password text, p_role text,
                                            p_extension text, p_is_active boolean) returns jsonb
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  new_id uuid;
  created public.profiles;
  violated text;
begin
  perform internal.require_user_admin();
  begin
    insert into auth.users (email, encrypted_password, email_confirmed_at)
    values (lower(p_email), crypt(p_password, gen_salt('bf', 10)), now())
    returning id into new_id;
    insert into public.profiles (id, full_name, email, role, extension, is_active)
    values (new_id, p_full_name, lower(p_email), p_role, p_extension, p_is_active)
    returning * into created;
  exception when unique_violation then
    get stacked diagnostics violated = constraint_name;
    perform internal.raise_taken(violated);
  end;
  perform internal.write_audit('create_user', 'user', new_id::text, null, internal.audited_profile(created));
  return jsonb_build_object('user_id', new_id);
end $$;

create function internal.admin_update_user(p_user_id uuid, p_full_name text, p_email text, p_role text,
                                            p_extension text, p_is_active boolean) returns jsonb
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  before public.profiles := internal.managed_user('update', p_user_id, p_role, p_is_active);
  after public.profiles;
  violated text;
begin
  begin
    update auth.users set email = lower(p_email), updated_at = now() where id = p_user_id;
    update public.profiles
       set full_name = p_full_name, email = lower(p_email), role = p_role, extension = p_extension,
           is_active = p_is_active
     where id = p_user_id
    returning * into after;
  exception when unique_violation then
    get stacked diagnostics violated = constraint_name;
    perform internal.raise_taken(violated);
  end;
  if before.is_active and not p_is_active then
    perform internal.cut_off_user(p_user_id);
  end if;
  perform internal.write_audit('update_user', 'user', p_user_id::text, internal.audited_profile(before),
                               internal.audited_profile(after));
  return '{}'::jsonb;
end $$;

create function internal.admin_set_active(p_user_id uuid, p_is_active boolean) returns jsonb
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  before public.profiles := internal.managed_user('set_active', p_user_id, null, p_is_active);
begin
  update public.profiles set is_active = p_is_active where id = p_user_id;
  if not p_is_active then
    perform internal.cut_off_user(p_user_id);
  end if;
  perform internal.write_audit(case when p_is_active then 'reactivate_user' else 'deactivate_user' end, 'user',
                               p_user_id::text, jsonb_build_object('is_active', before.is_active),
                               jsonb_build_object('is_active', p_is_active));
  return '{}'::jsonb;
end $$;

create function internal.admin_reset_password(p_user_id uuid, p_password text) returns jsonb
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  perform internal.managed_user('reset_password', p_user_id);
  update auth.users set encrypted_password = crypt(p_password, gen_salt('bf', 10)), updated_at = now()
   where id = p_user_id;
  perform internal.write_audit('reset_password', 'user', p_user_id::text);
  return '{}'::jsonb;
end $$;

create function internal.admin_delete_user(p_user_id uuid) returns jsonb
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  before public.profiles := internal.managed_user('delete', p_user_id);
begin
  update public.profiles set deleted_at = now(), is_active = false where id = p_user_id;
  perform internal.cut_off_user(p_user_id);
  -- The sign-in refuses a banned account, so the e-mail and password stop working for good.
  update auth.users set banned_until = 'infinity', updated_at = now() where id = p_user_id;
  perform internal.write_audit('delete_user', 'user', p_user_id::text, internal.audited_profile(before), null);
  return '{}'::jsonb;
end $$;

-- What giving or taking a softphone credential starts from: {"credential_id", "full_name", "email",
-- "connection_id"}. Only an active account of a super admin's may have one.
create function internal.sip_credential_target(p_user_id uuid) returns jsonb
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  target public.profiles;
begin
  perform internal.require_user_admin();
  select * into target from public.profiles where id = p_user_id;
  if not found then
    raise exception 'That user no longer exists.' using errcode = 'P0002', hint = 'user_not_found';
  end if;
  if target.deleted_at is not null or not target.is_active then
    raise exception 'That account is inactive.' using errcode = '55000', hint = 'inactive';
  end if;
  return jsonb_build_object(
    'credential_id', nullif(btrim(target.telnyx_credential_id), ''),
    'full_name', target.full_name,
    'email', target.email,
    'connection_id', (select nullif(btrim(s.connection_id), '') from public.telnyx_settings s limit 1));
end $$;

-- Records what the provider now holds for the account. `p_credential_id` null clears it; `p_action`
-- names the audit entry, or null for the step between deleting an old credential and making the new.
create function internal.record_sip_credential(p_user_id uuid, p_credential_id text, p_sip_username text,
                                               p_action text) returns jsonb
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  before public.profiles;
begin
  perform internal.require_user_admin();
  select * into before from public.profiles where id = p_user_id for update;
  if not found then
    raise exception 'That user no longer exists.' using errcode = 'P0002', hint = 'user_not_found';
  end if;
  update public.profiles set telnyx_credential_id = p_credential_id, sip_username = p_sip_username
   where id = p_user_id;
  if p_action is not null then
    perform internal.write_audit(p_action, 'user', p_user_id::text,
                                 jsonb_build_object('telnyx_credential_id', before.telnyx_credential_id,
                                                    'sip_username', before.sip_username),
                                 jsonb_build_object('telnyx_credential_id', p_credential_id,
                                                    'sip_username', p_sip_username));
  end if;
  return '{}'::jsonb;
end $$;

-- The helpers are reached only through the procedures below, which run as their owner.
revoke all on function internal.require_user_admin(), internal.managed_user(text, uuid, text, boolean),
  internal.cut_off_user(uuid), internal.audited_profile(public.profiles), internal.raise_taken(text)
  from public, anon, authenticated;
revoke all on function internal.admin_create_user(text, text, text, text, text, boolean),
  internal.admin_update_user(uuid, text, text, text, text, boolean), internal.admin_set_active(uuid, boolean),
  internal.admin_reset_password(uuid, text), internal.admin_delete_user(uuid),
  internal.sip_credential_target(uuid), internal.record_sip_credential(uuid, text, text, text),
  internal.admin_check(text, uuid, text, boolean)
  from public, anon;
grant execute on function internal.admin_create_user(text, text, text, text, text, boolean),
  internal.admin_update_user(uuid, text, text, text, text, boolean), internal.admin_set_active(uuid, boolean),
  internal.admin_reset_password(uuid, text), internal.admin_delete_user(uuid),
  internal.sip_credential_target(uuid), internal.record_sip_credential(uuid, text, text, text),
  internal.admin_check(text, uuid, text, boolean)
  to authenticated;
