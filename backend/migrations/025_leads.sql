-- Lead lists: a batch per imported file and a lead per imported row, tied to a contact and assigned to
-- an agent. Leads are created only by the import procedures; agents record outcomes, callbacks and
-- notes on their own leads, and supervisors see and follow every lead.

create table public.lead_batches (
  id             uuid primary key default gen_random_uuid(),
  name           text not null check (btrim(name) <> '' and char_length(name) <= 200),
  category_id    uuid constraint lead_batches_category_id_fkey references public.booking_categories (id) on delete set null,
  -- The only key to profiles, so that "uploaded_by:profiles(...)" needs no hint.
  uploaded_by    uuid constraint lead_batches_uploaded_by_fkey references public.profiles (id) on delete set null,
  file_name      text,
  -- json, not jsonb: the mapping and the errors keep the order the importer wrote them in.
  column_mapping json not null default '{}',
  total_rows     integer not null default 0 check (total_rows >= 0),
  imported_rows  integer not null default 0 check (imported_rows >= 0),
  skipped_rows   integer not null default 0 check (skipped_rows >= 0),
  error_rows     integer not null default 0 check (error_rows >= 0),
  errors         json not null default '[]',
  created_at     timestamptz not null default now()
);
create index lead_batches_created_idx on public.lead_batches (created_at desc);

-- The uploader is whoever inserts the batch.
create function internal.lead_batches_stamp() returns trigger
language plpgsql
as $$
begin
  if internal.is_request_role() then
    new.uploaded_by := auth.uid();
    new.created_at := now();
  end if;
  return new;
end $$;
create trigger lead_batches_stamp before insert on public.lead_batches
  for each row execute function internal.lead_batches_stamp();

create table public.leads (
  id                uuid primary key default gen_random_uuid(),
  batch_id          uuid constraint leads_batch_id_fkey references public.lead_batches (id) on delete cascade,
  contact_id        uuid not null constraint leads_contact_id_fkey references public.contacts (id) on delete cascade,
  assigned_agent_id uuid constraint leads_assigned_agent_id_fkey references public.profiles (id) on delete set null,
  category_id       uuid constraint leads_category_id_fkey references public.booking_categories (id) on delete set null,
  call_status       text not null default 'new'
                    check (call_status in ('new', 'called', 'no_answer', 'voicemail', 'callback', 'booked', 'dnc')),
  attempt_count     integer not null default 0 check (attempt_count >= 0),
  last_attempt_at   timestamptz,
  callback_at       timestamptz,
  notes             text,
  -- The sheet's other columns in sheet order (json keeps it; jsonb would sort the keys).
  extra_data        json not null default '{}',
  created_at        timestamptz not null default now(),
  updated_at        timestamptz not null default now(),
  constraint leads_batch_id_contact_id_key unique (batch_id, contact_id)
);
create index leads_agent_created_idx on public.leads (assigned_agent_id, created_at desc);
create index leads_batch_agent_idx on public.leads (batch_id, assigned_agent_id);
create index leads_created_idx on public.leads (created_at desc);
create index leads_contact_agent_idx on public.leads (contact_id, assigned_agent_id);
create trigger leads_touch before update on public.leads
  for each row execute function internal.touch_updated_at();

-- A lead set to "dnc" does what the contact's do-not-call switch does: the contact is marked and its
-- numbers go on the list (through the contact's own trigger). Repeating it completes a half-done one.
create function internal.leads_dnc_contact() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  update public.contacts set is_dnc = true, status = 'dnc'
   where id = new.contact_id and (not is_dnc or status <> 'dnc');
  -- An already marked contact may still miss numbers on the list.
  if not found then
    insert into public.dnc_list (phone_number, reason, source, added_by)
    select distinct n, 'Contact marked do-not-call', 'contact', auth.uid()
      from public.contacts c, unnest(array[c.phone_primary_e164, c.phone_mobile_e164, c.phone_alt_e164]) n
     where c.id = new.contact_id and n is not null
    on conflict (phone_number) do nothing;
  end if;
  return null;
end $$;
create trigger leads_dnc_contact after insert or update of call_status on public.leads
  for each row when (new.call_status = 'dnc') execute function internal.leads_dnc_contact();

-- Whether the signed-in agent has a lead in the batch (security definer: reads past the leads policy
-- without running it once per batch row).
create function internal.holds_leads_of(p_batch_id uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp
as $$
  select exists (select 1 from public.leads where batch_id = p_batch_id and assigned_agent_id = auth.uid())
$$;
revoke all on function internal.holds_leads_of(uuid) from public;
grant execute on function internal.holds_leads_of(uuid) to authenticated, service_role;

-- Supervisors read and follow every batch and lead; agents read the batches that hold their leads and
-- their own leads, of which they change only the outcome, the callback time and the notes. Rows come
-- from the import procedures; only super admins delete.
alter table public.lead_batches enable row level security;
grant select, delete on public.lead_batches to authenticated;
grant insert (name, category_id, uploaded_by, file_name, column_mapping, total_rows) on public.lead_batches to authenticated;
grant update (imported_rows, skipped_rows, error_rows, errors) on public.lead_batches to authenticated;
create policy lead_batches_read on public.lead_batches for select to authenticated
  using (internal.is_admin() or (internal.app_role() = 'agent' and internal.holds_leads_of(id)));
create policy lead_batches_insert on public.lead_batches for insert to authenticated with check (internal.is_admin());
create policy lead_batches_update on public.lead_batches for update to authenticated
  using (internal.is_admin()) with check (internal.is_admin());
create policy lead_batches_delete on public.lead_batches for delete to authenticated using (internal.is_super_admin());

alter table public.leads enable row level security;
grant select, delete on public.leads to authenticated;
grant update (call_status, callback_at, notes) on public.leads to authenticated;
create policy leads_read on public.leads for select to authenticated
  using (internal.is_admin() or (assigned_agent_id = auth.uid() and internal.app_role() = 'agent'));
create policy leads_update on public.leads for update to authenticated
  using (internal.is_admin() or (assigned_agent_id = auth.uid() and internal.app_role() = 'agent'))
  with check (internal.is_admin() or (assigned_agent_id = auth.uid() and internal.app_role() = 'agent'));
create policy leads_delete on public.leads for delete to authenticated using (internal.is_super_admin());

select realtime.publish('public.lead_batches');
select realtime.publish('public.leads');
