-- A member reads and changes what is theirs, whichever way the request goes: their own contacts
-- (a call's outcome changed a company contact's status for every agent), no company contact's name
-- through their calls, no staff directory, and of a payroll only their own payslip, not the run's
-- company totals. A private lead deleted frees its number for a lead added again.

-- Calls and conversations of a member are matched to the member's own contacts only; staff and the
-- server's own functions match the company's.
create or replace function internal.contact_for_number(number text) returns uuid
language sql stable security definer set search_path = public, pg_temp
as $$
  select id from public.contacts
   where number is not null and number <> ''
     and number in (phone_primary_e164, phone_mobile_e164, phone_alt_e164)
     and (member_id = auth.uid() or (member_id is null and internal.app_role() is distinct from 'member'))
   order by member_id is null, created_at, id
   limit 1
$$;

-- A member's request changes only that member's contacts, also through a procedure. Two changes of
-- another's contact go through: the bookkeeping the calls and texts keep (last contact, opt-out), and
-- marking a contact do-not-call whose number is on the do-not-call list (the list binds everyone).
create function internal.refuse_others_contacts_for_members() returns trigger
language plpgsql set search_path = public, pg_temp
as $$
declare
  v_changed text[];
begin
  if not internal.acts_for_request() or internal.app_role() is distinct from 'member' then
    return new;
  end if;
  if tg_op = 'INSERT' then
    if new.member_id is distinct from auth.uid() then
      raise exception 'You can change only your own contacts.' using errcode = '42501', hint = 'forbidden';
    end if;
    return new;
  end if;
  if old.member_id = auth.uid() and new.member_id = auth.uid() then
    return new;
  end if;
  select coalesce(array_agg(n.key), '{}') into v_changed
    from jsonb_each(to_jsonb(new)) n join jsonb_each(to_jsonb(old)) o using (key)
   where n.value is distinct from o.value;
  if v_changed <@ array['last_contacted_at', 'sms_opted_out', 'updated_at'] then
    return new;
  end if;
  if v_changed <@ array['status', 'is_dnc', 'updated_at'] and new.status = 'dnc' and new.is_dnc
     and exists (select 1 from public.dnc_list d
                  where d.phone_number in (new.phone_primary_e164, new.phone_mobile_e164, new.phone_alt_e164)) then
    return new;
  end if;
  raise exception 'You can change only your own contacts.' using errcode = '42501', hint = 'forbidden';
end $$;
create trigger contacts_members_own_only before insert or update on public.contacts
  for each row execute function internal.refuse_others_contacts_for_members();

-- Staff are seen by staff. A member has no agent of their own, so reads no staff profile.
create or replace view internal.staff_directory with (security_barrier) as
  select p.id, p.full_name, p.avatar_url, p.role, p.is_active
    from public.profiles p
   where (select internal.app_role()) in ('super_admin', 'admin', 'agent') and p.role in ('super_admin', 'admin', 'agent');

-- A payee reads the runs that released their payslip without the run's totals, from a directory of
-- those runs; the table's own rows are for the payroll's managers.
alter policy payroll_runs_read on public.payroll_runs using ((select internal.payroll_manager()));
create view internal.payroll_run_directory with (security_barrier) as
  select r.id, r.pay_period_id, r.status, r.approved_at, r.paid_at, r.locked_at, r.created_at
    from public.payroll_runs r
   where internal.payroll_run_released_to_me(r.id);
grant select on internal.payroll_run_directory to authenticated, service_role;
insert into internal.row_directories (base, directory) values ('public.payroll_runs', 'internal.payroll_run_directory');

-- A private lead: a deleted lead's contact stays (its calls keep their name), and a lead added again
-- with its number takes that contact back, renamed as typed, instead of being refused as a repeat.
create or replace function public.create_private_member_lead(p_full_name text, p_phone text, p_email text, p_notes text)
returns uuid
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  me uuid := auth.uid();
  contact uuid;
  lead uuid;
begin
  if me is null or coalesce(internal.app_role(), '') <> 'member' then
    raise exception 'Only members keep private leads.' using errcode = '42501', hint = 'forbidden';
  end if;
  if btrim(coalesce(p_full_name, '')) = '' then
    raise exception 'Enter the lead''s name.' using errcode = '22023', column = 'full_name', detail = 'full_name', hint = 'invalid';
  end if;
  if btrim(coalesce(p_phone, '')) = '' then
    raise exception 'Enter the lead''s phone number.' using errcode = '22023', column = 'phone_primary', detail = 'phone_primary', hint = 'invalid';
  end if;
  select c.id into contact from public.contacts c
   where c.member_id = me and c.phone_primary_e164 = internal.phone_e164(btrim(p_phone))
     and not exists (select 1 from public.leads l where l.contact_id = c.id)
   for update;
  begin
    if found then
      update public.contacts
         set full_name = btrim(p_full_name), phone_primary = btrim(p_phone), email = nullif(btrim(coalesce(p_email, '')), '')
       where id = contact;
    else
      insert into public.contacts (full_name, phone_primary, email, member_id)
      values (btrim(p_full_name), btrim(p_phone), nullif(btrim(coalesce(p_email, '')), ''), me)
      returning id into contact;
    end if;
  exception when unique_violation then
    raise exception 'That phone number is already in use.' using errcode = '23505', column = 'phone_primary', detail = 'phone_primary', hint = 'taken';
  end;
  insert into public.leads (contact_id, member_id, notes) values (contact, me, p_notes) returning id into lead;
  return lead;
end $$;
