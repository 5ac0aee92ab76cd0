-- What calls and messages leave on contacts and leads: a contact's last contact time follows its
-- newest call or message, and an outbound call counts as an attempt on the caller's leads of that
-- contact. Statement-level triggers, so that a bulk load costs one update per statement, not per row.

create function internal.contacts_touch_last_contacted() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  if tg_table_name = 'call_logs' then
    update public.contacts c set last_contacted_at = greatest(c.last_contacted_at, x.at)
      from (select contact_id, max(started_at) as at from changed where contact_id is not null group by contact_id) x
     where c.id = x.contact_id and c.last_contacted_at is distinct from greatest(c.last_contacted_at, x.at);
  else
    update public.contacts c set last_contacted_at = greatest(c.last_contacted_at, x.at)
      from (select contact_id, max(created_at) as at from changed where contact_id is not null group by contact_id) x
     where c.id = x.contact_id and c.last_contacted_at is distinct from greatest(c.last_contacted_at, x.at);
  end if;
  return null;
end $$;

create trigger call_logs_contact_inserted after insert on public.call_logs
  referencing new table as changed for each statement execute function internal.contacts_touch_last_contacted();
create trigger call_logs_contact_updated after update on public.call_logs
  referencing new table as changed for each statement execute function internal.contacts_touch_last_contacted();
create trigger sms_logs_contact_inserted after insert on public.sms_logs
  referencing new table as changed for each statement execute function internal.contacts_touch_last_contacted();
create trigger sms_logs_contact_updated after update on public.sms_logs
  referencing new table as changed for each statement execute function internal.contacts_touch_last_contacted();

create function internal.leads_count_attempts() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  update public.leads l set attempt_count = l.attempt_count + x.calls,
                            last_attempt_at = greatest(l.last_attempt_at, x.at)
    from (select contact_id, user_id, count(*)::integer as calls, max(started_at) as at
            from changed
           where direction = 'outbound' and contact_id is not null and user_id is not null
           group by contact_id, user_id) x
   where l.contact_id = x.contact_id and l.assigned_agent_id = x.user_id;
  return null;
end $$;
create trigger call_logs_lead_attempts after insert on public.call_logs
  referencing new table as changed for each statement execute function internal.leads_count_attempts();

-- Contacts called or messaged before this migration.
update public.contacts c set last_contacted_at = x.at
  from (select contact_id, max(started_at) as at from public.call_logs where contact_id is not null group by contact_id) x
 where c.id = x.contact_id and c.last_contacted_at is distinct from x.at;
