-- The telephony account: the rest of its one settings row, and the columns of "phone_numbers" that
-- the number functions keep in step with the provider (what it sells a number as, what it costs,
-- where it is attached).
alter table public.phone_numbers
  add column if not exists telnyx_number_id     text,
  add column if not exists country_code         text,
  add column if not exists number_type          text not null default 'local',
  add column if not exists supports_voice       boolean not null default true,
  add column if not exists supports_mms         boolean not null default false,
  add column if not exists connection_id        text,
  add column if not exists messaging_profile_id text,
  add column if not exists monthly_cost         numeric(12, 4),
  add column if not exists purchased_at         timestamptz;
create unique index if not exists phone_numbers_telnyx_number_id_idx on public.phone_numbers (telnyx_number_id)
  where telnyx_number_id is not null;

-- A number leaving the account, or coming back to it, starts over: no holder, no caller-ID name, the
-- routing columns at their defaults (whichever of them the table has) and no opening hours.
create function internal.reset_number_routing(p_number_id uuid) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_columns text;
begin
  select string_agg(format('%I = default', column_name), ', ') into v_columns
    from information_schema.columns
   where table_schema = 'public' and table_name = 'phone_numbers'
     and column_name in ('assigned_user_id', 'caller_id_name', 'routing_type', 'routing_target', 'forward_number',
                         'ring_timeout', 'timezone', 'after_hours_routing', 'after_hours_target', 'voicemail_greeting',
                         'whisper_message');
  execute format('update public.phone_numbers set %s where id = $1', v_columns) using p_number_id;
  if to_regclass('public.business_hours') is not null then
    execute 'delete from public.business_hours where phone_number_id = $1' using p_number_id;
  end if;
end $$;
revoke execute on function internal.reset_number_routing(uuid) from public, anon, authenticated;
grant execute on function internal.reset_number_routing(uuid) to service_role;

-- The settings row grows the rest of the account's settings.
alter table public.telnyx_settings
  add column connection_id             text,
  add column messaging_profile_id      text,
  add column outbound_voice_profile_id text,
  add column recording_enabled         boolean not null default false,
  add column recording_announcement    boolean not null default true,
  -- Older recordings are deleted nightly: zero days would delete every recording at once.
  add column recording_retention_days  integer not null default 90
                                       constraint telnyx_settings_retention_check check (recording_retention_days >= 1),
  add column dlc_brand_id              text,
  add column dlc_campaign_id           text,
  add column dlc_status                text not null default 'not_registered',
  add column spend_limit               numeric(12, 2)
                                       constraint telnyx_settings_spend_limit_check check (spend_limit >= 0),
  -- The share of the spend limit at which an alert goes out.
  add column spend_alert_threshold     numeric(5, 4) not null default 0.8
                                       constraint telnyx_settings_alert_check
                                       check (spend_alert_threshold > 0 and spend_alert_threshold <= 1),
  add column quiet_hours_enabled       boolean not null default true,
  add column updated_by                uuid references public.profiles (id) on delete set null;
-- The row is made once (by the migration that created the table), never a second.
create unique index telnyx_settings_one_row_idx on public.telnyx_settings ((true));

-- The saver is the caller, whatever the request says; the change time follows real changes only, so
-- a refresh of the key flags is not a save.
create function internal.telnyx_settings_stamp() returns trigger
language plpgsql
as $$
begin
  if internal.is_request_role() then
    new.updated_by := auth.uid();
  end if;
  if tg_op = 'INSERT' or (to_jsonb(new) - 'api_key_set' - 'api_key_last_four' - 'webhook_key_set' - 'updated_at')
                         is distinct from (to_jsonb(old) - 'api_key_set' - 'api_key_last_four' - 'webhook_key_set' - 'updated_at') then
    new.updated_at := now();
  end if;
  return new;
end $$;
drop trigger telnyx_settings_touch on public.telnyx_settings;
create trigger telnyx_settings_stamp before insert or update on public.telnyx_settings
  for each row execute function internal.telnyx_settings_stamp();

-- The key flags are the gateway's: people may write every other column, and none may delete the row.
grant insert (connection_id, messaging_profile_id, outbound_voice_profile_id, default_caller_id, recording_enabled,
              recording_announcement, recording_retention_days, dlc_brand_id, dlc_campaign_id, dlc_status, spend_limit,
              quiet_hours_enabled, updated_by),
      update (connection_id, messaging_profile_id, outbound_voice_profile_id, default_caller_id, recording_enabled,
              recording_announcement, recording_retention_days, dlc_brand_id, dlc_campaign_id, dlc_status, spend_limit,
              quiet_hours_enabled, updated_by)
  on public.telnyx_settings to authenticated;
create policy telnyx_settings_insert on public.telnyx_settings for insert to authenticated
  with check (internal.is_super_admin());

select realtime.publish('public.telnyx_settings');
