-- A number names its holder, its caller-ID name, whether it can send SMS and where it is in its life
-- (active, pending, released, ...). The holder and profiles.assigned_number_id describe one
-- assignment from both sides; triggers keep them in step whichever side is written.
alter table public.phone_numbers rename column assigned_to to assigned_user_id;
alter table public.phone_numbers
  rename constraint phone_numbers_assigned_to_fkey to phone_numbers_assigned_user_id_fkey;
alter table public.phone_numbers rename column friendly_name to caller_id_name;
alter table public.phone_numbers
  add column status text not null default 'active' check (status ~ '^[a-z][a-z_]*$'),
  add column supports_sms boolean not null default true;
update public.phone_numbers set status = 'inactive' where not is_active;
alter table public.phone_numbers drop column is_active;

-- Existing rows: the profile's pointer wins.
update public.phone_numbers n set assigned_user_id = null
 where assigned_user_id is not null
   and not exists (select from public.profiles p where p.id = n.assigned_user_id and p.assigned_number_id = n.id);
update public.phone_numbers n set assigned_user_id = p.id
  from (select distinct on (assigned_number_id) id, assigned_number_id from public.profiles
         where assigned_number_id is not null order by assigned_number_id, id) p
 where p.assigned_number_id = n.id;
update public.profiles p set assigned_number_id = null
 where assigned_number_id is not null
   and not exists (select from public.phone_numbers n where n.id = p.assigned_number_id and n.assigned_user_id = p.id);

-- Each side only writes the other when it differs, so the mirrored trigger finds nothing left to do
-- and the pair never recurses. Security definer: the counterpart row may be hidden from the caller.
create function internal.phone_numbers_sync_holder() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  if tg_op = 'UPDATE' then
    if old.assigned_user_id is not distinct from new.assigned_user_id then
      return null;
    end if;
    update public.profiles set assigned_number_id = null
     where id = old.assigned_user_id and assigned_number_id = old.id;
  end if;
  if new.assigned_user_id is not null then
    update public.profiles set assigned_number_id = new.id
     where id = new.assigned_user_id and assigned_number_id is distinct from new.id;
  end if;
  return null;
end $$;

create function internal.profiles_sync_number() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  if tg_op = 'UPDATE' and old.assigned_number_id is not distinct from new.assigned_number_id then
    return null;
  end if;
  -- Free the user's other number first: one number per user is a unique index.
  update public.phone_numbers set assigned_user_id = null
   where assigned_user_id = new.id and id is distinct from new.assigned_number_id;
  if new.assigned_number_id is not null then
    update public.phone_numbers set assigned_user_id = new.id
     where id = new.assigned_number_id and assigned_user_id is distinct from new.id;
  end if;
  return null;
end $$;

create trigger phone_numbers_sync_holder after insert or update of assigned_user_id on public.phone_numbers
  for each row execute function internal.phone_numbers_sync_holder();
create trigger profiles_sync_number after insert or update of assigned_number_id on public.profiles
  for each row execute function internal.profiles_sync_number();
