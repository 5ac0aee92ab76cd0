-- A call's outcome meets the callbacks its agent still had pending for the person called: whatever
-- the outcome, the call was made, so "Callbacks due" no longer lists them (a callback the outcome asks
-- for is the call's own and stays). On the table, so every writer of an outcome meets it.
create function internal.meet_callbacks_of_outcome()
returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  if new.contact_id is not null and new.user_id is not null then
    update public.callbacks
       set status = 'completed', completed_at = now()
     where status = 'pending'
       and contact_id = new.contact_id
       and user_id = new.user_id
       and call_log_id is distinct from new.id;
  end if;
  return null;
end $$;
revoke all on function internal.meet_callbacks_of_outcome() from public, anon, authenticated;

create trigger call_logs_outcome_meets_callbacks after update of disposition on public.call_logs
  for each row when (new.disposition is not null and new.disposition is distinct from old.disposition)
  execute function internal.meet_callbacks_of_outcome();
