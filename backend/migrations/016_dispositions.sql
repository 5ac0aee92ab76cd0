-- Call outcomes kept by super admins, the callbacks agents schedule with them, and the one
-- procedure that records an outcome.
create table public.call_dispositions (
  id         uuid primary key default gen_random_uuid(),
  label      text not null constraint call_dispositions_label_key unique check (btrim(label) <> ''),
  color      text,
  sort_order integer not null default 0,
  is_active  boolean not null default true,
  created_at timestamptz not null default now()
);

create table public.callbacks (
  id            uuid primary key default gen_random_uuid(),
  call_log_id   uuid references public.call_logs (id) on delete cascade,
  contact_id    uuid references public.contacts (id) on delete set null,
  user_id       uuid references public.profiles (id) on delete cascade,
  scheduled_for timestamptz not null,
  notes         text,
  status        text not null default 'pending' check (status in ('pending', 'completed')),
  completed_at  timestamptz,
  created_at    timestamptz not null default now()
);
create index callbacks_pending_idx on public.callbacks (scheduled_for desc) where status = 'pending';
create index callbacks_call_log_idx on public.callbacks (call_log_id);

alter table public.call_dispositions enable row level security;
alter table public.callbacks enable row level security;
grant select on public.call_dispositions, public.callbacks to authenticated;
grant insert, update, delete on public.call_dispositions to authenticated;
-- Clients only complete callbacks; new ones come from save_call_disposition.
grant update (status, completed_at) on public.callbacks to authenticated;

create policy call_dispositions_read on public.call_dispositions for select to authenticated using (true);
create policy call_dispositions_write on public.call_dispositions for all to authenticated
  using (internal.is_super_admin()) with check (internal.is_super_admin());
create policy callbacks_read on public.callbacks for select to authenticated
  using (user_id = auth.uid() or internal.is_admin());
create policy callbacks_complete on public.callbacks for update to authenticated
  using (user_id = auth.uid() or internal.is_admin())
  with check (user_id = auth.uid() or internal.is_admin());

-- Records the outcome of a call: its disposition and notes, its one pending callback (replaced on
-- every save) and the contact's status. A "do not call" outcome also puts the number on the
-- do-not-call list and marks the contact, so later calls to it are refused.
create function public.save_call_disposition(p_call_log_id uuid, p_disposition text, p_notes text,
                                             p_callback_at timestamptz, p_contact_status text)
returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_log public.call_logs;
  v_label text;
  v_other text;
begin
  if auth.uid() is null or internal.app_role() is null then
    raise exception 'Not signed in.' using errcode = '42501';
  end if;
  select * into v_log from public.call_logs where id = p_call_log_id;
  if not found then
    raise exception 'That record no longer exists.' using errcode = 'P0002';
  end if;
  if v_log.user_id is distinct from auth.uid() and not internal.is_admin() then
    raise exception 'You can only record outcomes of your own calls.' using errcode = '42501';
  end if;
  select d.label into v_label from public.call_dispositions d where d.label = p_disposition and d.is_active;
  if not found then
    raise exception 'That outcome is not available.' using errcode = '23514';
  end if;
  if p_contact_status is not null and p_contact_status not in ('new', 'active', 'dnc', 'archived') then
    raise exception 'That contact status is not allowed.' using errcode = '23514';
  end if;

  update public.call_logs set disposition = v_label, notes = p_notes where id = v_log.id;
  delete from public.callbacks where call_log_id = v_log.id and status = 'pending';
  if p_callback_at is not null then
    insert into public.callbacks (call_log_id, contact_id, user_id, scheduled_for, notes)
    values (v_log.id, v_log.contact_id, coalesce(v_log.user_id, auth.uid()), p_callback_at, p_notes);
  end if;
  if p_contact_status is not null and v_log.contact_id is not null then
    update public.contacts set status = p_contact_status where id = v_log.contact_id;
  end if;

  if lower(v_label) like '%do not call%' then
    v_other := case when v_log.direction = 'inbound' then v_log.from_number else v_log.to_number end;
    if coalesce(v_other, '') <> '' then
      insert into public.dnc_list (phone_number, reason, source, added_by)
      values (v_other, 'Call outcome: ' || v_label, 'disposition', auth.uid())
      on conflict (phone_number) do nothing;
    end if;
    update public.contacts set status = 'dnc', is_dnc = true
     where id = v_log.contact_id
        or (coalesce(v_other, '') <> '' and v_other in (phone_primary_e164, phone_mobile_e164, phone_alt_e164));
  end if;
end $$;
grant execute on function public.save_call_disposition(uuid, text, text, timestamptz, text) to authenticated;
