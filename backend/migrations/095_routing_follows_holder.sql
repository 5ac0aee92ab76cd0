-- A number's routing follows its holder only where it was set by the holder: a number that rang its
-- holder rings the new one (or goes to voicemail when it has none left), and one that went to
-- voicemail for want of a holder rings the holder it gets. A number routed to a ring group, a
-- forward, another user or voicemail by choice keeps its routing whoever holds it. A statement that
-- changes the routing itself is taken as written. The same rule as free_holder_numbers, which moves a
-- holder's other numbers off them.
create function internal.phone_numbers_follow_holder() returns trigger
language plpgsql set search_path = public, pg_temp
as $$
begin
  if old.assigned_user_id is not distinct from new.assigned_user_id
     or new.routing_type is distinct from old.routing_type
     or new.routing_target is distinct from old.routing_target then
    return new;
  end if;
  if (old.routing_type = 'user' and old.routing_target = old.assigned_user_id)
     or (old.routing_type = 'voicemail' and old.assigned_user_id is null) then
    new.routing_type := case when new.assigned_user_id is null then 'voicemail' else 'user' end;
    new.routing_target := new.assigned_user_id;
  end if;
  return new;
end $$;
create trigger phone_numbers_follow_holder before update of assigned_user_id on public.phone_numbers
  for each row execute function internal.phone_numbers_follow_holder();

-- A routing changed by a new holder, and the caller-ID name its description shows, are recorded like
-- any other routing change: writes of the holder alone name no routing column.
drop trigger phone_numbers_routing_audit on public.phone_numbers;
create trigger phone_numbers_routing_audit
  after update of routing_type, routing_target, forward_number, ring_timeout, timezone, after_hours_routing,
                  after_hours_target, voicemail_greeting, whisper_message, assigned_user_id, caller_id_name
  on public.phone_numbers
  for each row execute function internal.audit_number_routing();
