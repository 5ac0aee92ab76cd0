-- Payroll: pay periods, runs and one item per employee and run, plus the passcode that guards the
-- payroll pages. The database keeps every total and stamp itself: an item's sums are computed from its
-- ten amounts, a run's count and totals from its items in the same transaction as the item write, and
-- status moves, stamps and the immutability of locked runs are enforced here, so neither a stale screen
-- nor two editors at once can leave a run wrong.

create table public.pay_periods (
  id           uuid primary key default gen_random_uuid(),
  period_start date not null,
  period_end   date not null,
  payout_date  date not null,
  created_at   timestamptz not null default now(),
  constraint pay_periods_order check (period_end >= period_start)
);

create table public.payroll_runs (
  id               uuid primary key default gen_random_uuid(),
  pay_period_id    uuid not null constraint payroll_runs_pay_period_id_fkey references public.pay_periods (id),
  status           text not null default 'draft'
                   check (status in ('draft', 'computed', 'under_review', 'approved', 'paid', 'locked', 'reversed')),
  created_by       uuid constraint payroll_runs_created_by_fkey references public.profiles (id) on delete set null,
  created_at       timestamptz not null default now(),
  employee_count   integer not null default 0,
  total_gross      numeric(14,2) not null default 0,
  total_deductions numeric(14,2) not null default 0,
  total_net        numeric(14,2) not null default 0,
  approved_by      uuid constraint payroll_runs_approved_by_fkey references public.profiles (id) on delete set null,
  approved_at      timestamptz,
  paid_by          uuid constraint payroll_runs_paid_by_fkey references public.profiles (id) on delete set null,
  paid_at          timestamptz,
  locked_at        timestamptz
);
create index payroll_runs_created_at_idx on public.payroll_runs (created_at desc);

create table public.payroll_items (
  id                 uuid primary key default gen_random_uuid(),
  run_id             uuid not null constraint payroll_items_run_id_fkey references public.payroll_runs (id) on delete cascade,
  user_id            uuid not null constraint payroll_items_user_id_fkey references public.profiles (id),
  basic_pay          numeric(14,2) not null default 0 check (basic_pay >= 0),
  night_differential numeric(14,2) not null default 0 check (night_differential >= 0),
  overtime_pay       numeric(14,2) not null default 0 check (overtime_pay >= 0),
  holiday_pay        numeric(14,2) not null default 0 check (holiday_pay >= 0),
  bonus              numeric(14,2) not null default 0 check (bonus >= 0),
  gross_pay          numeric(14,2) not null default 0 check (gross_pay >= 0),
  sss_ee             numeric(14,2) not null default 0 check (sss_ee >= 0),
  philhealth_ee      numeric(14,2) not null default 0 check (philhealth_ee >= 0),
  pagibig_ee         numeric(14,2) not null default 0 check (pagibig_ee >= 0),
  withholding_tax    numeric(14,2) not null default 0 check (withholding_tax >= 0),
  loan_deductions    numeric(14,2) not null default 0 check (loan_deductions >= 0),
  total_deductions   numeric(14,2) not null default 0 check (total_deductions >= 0),
  -- Deductions may exceed earnings; the net is then negative and the screens warn.
  net_pay            numeric(14,2) not null default 0,
  created_at         timestamptz not null default now(),
  updated_at         timestamptz not null default now(),
  constraint payroll_items_run_id_user_id_key unique (run_id, user_id)
);
create index payroll_items_user_idx on public.payroll_items (user_id);

-- Whether the run's items are released to their employees (approved, paid or locked).
create function internal.payroll_run_released(p_run uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp
as $$ select exists (select 1 from public.payroll_runs where id = p_run and status in ('approved', 'paid', 'locked')) $$;

-- Whether the caller has an item in a released run of the period or run.
create function internal.payroll_period_released_to_me(p_period uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp
as $$
  select exists (select 1 from public.payroll_items i join public.payroll_runs r on r.id = i.run_id
                 where r.pay_period_id = p_period and i.user_id = auth.uid()
                   and r.status in ('approved', 'paid', 'locked'))
$$;
create function internal.payroll_run_released_to_me(p_run uuid) returns boolean
language sql stable security definer set search_path = public, pg_temp
as $$
  select internal.payroll_run_released(p_run)
     and exists (select 1 from public.payroll_items where run_id = p_run and user_id = auth.uid())
$$;
grant execute on function internal.payroll_run_released(uuid), internal.payroll_period_released_to_me(uuid),
  internal.payroll_run_released_to_me(uuid) to authenticated, service_role;

create function internal.refuse_locked_payroll_run() returns void
language plpgsql
as $$
begin
  raise exception 'That payroll run is locked and can no longer change.' using errcode = 'PT409';
end $$;

-- A run's count and totals from its items. Called after the run row is locked, so a statement run
-- afterwards sees every item committed by an earlier writer of the same run.
create function internal.payroll_run_totals(p_run uuid,
  out employee_count integer, out total_gross numeric, out total_deductions numeric, out total_net numeric)
language sql stable security definer set search_path = public, pg_temp
as $$
  select count(*)::integer, coalesce(sum(gross_pay), 0), coalesce(sum(total_deductions), 0), coalesce(sum(net_pay), 0)
  from public.payroll_items where run_id = p_run
$$;
grant execute on function internal.refuse_locked_payroll_run(), internal.payroll_run_totals(uuid)
  to authenticated, service_role;

-- Runs: request roles create drafts only, move a run only forward along draft/computed/under_review ->
-- approved -> paid -> locked, and never set stamps, counts or totals themselves. The server (seeding,
-- outside tools) may set any status of a run that is not locked, and may reverse a locked one.
-- Not a security definer: it tells request roles from the server by the current role.
create function internal.payroll_runs_guard() returns trigger
language plpgsql
as $$
declare
  request boolean := current_user in ('anon', 'authenticated');
  totals record;
begin
  if tg_op = 'DELETE' then
    if old.status in ('locked', 'reversed') then
      perform internal.refuse_locked_payroll_run();
    end if;
    return old;
  end if;
  if tg_op = 'INSERT' then
    if request and new.status <> 'draft' then
      raise exception 'A new payroll run starts as a draft.' using errcode = 'PT409';
    end if;
    if request then
      new.created_by := auth.uid();
      new.created_at := now();
    end if;
    new.employee_count := 0;
    new.total_gross := 0;
    new.total_deductions := 0;
    new.total_net := 0;
    new.approved_by := null; new.approved_at := null;
    new.paid_by := null; new.paid_at := null;
    new.locked_at := null;
    return new;
  end if;

  if old.status in ('locked', 'reversed')
     and not (not request and old.status = 'locked' and new.status = 'reversed') then
    perform internal.refuse_locked_payroll_run();
  end if;
  if new.status is distinct from old.status and request and not (
       (old.status in ('draft', 'computed', 'under_review') and new.status = 'approved')
    or (old.status = 'approved' and new.status = 'paid')
    or (old.status = 'paid' and new.status = 'locked')) then
    raise exception 'A payroll run cannot move from % to %.', old.status, new.status using errcode = 'PT409';
  end if;
  new.id := old.id;
  if request then
    new.pay_period_id := old.pay_period_id;
    new.created_by := old.created_by;
    new.created_at := old.created_at;
    new.approved_by := old.approved_by; new.approved_at := old.approved_at;
    new.paid_by := old.paid_by; new.paid_at := old.paid_at;
    new.locked_at := old.locked_at;
  end if;
  -- A move stamps the mover and the time; the server may bring its own stamps (seeded history).
  if new.status is distinct from old.status then
    if new.status = 'approved' then
      new.approved_by := coalesce(auth.uid(), new.approved_by);
      new.approved_at := case when request then now() else coalesce(new.approved_at, now()) end;
    elsif new.status = 'paid' then
      new.paid_by := coalesce(auth.uid(), new.paid_by);
      new.paid_at := case when request then now() else coalesce(new.paid_at, now()) end;
    elsif new.status = 'locked' then
      new.locked_at := case when request then now() else coalesce(new.locked_at, now()) end;
    end if;
  end if;
  -- Whatever the writer sent, the count and totals are those of the items.
  select * into totals from internal.payroll_run_totals(old.id);
  new.employee_count := totals.employee_count;
  new.total_gross := totals.total_gross;
  new.total_deductions := totals.total_deductions;
  new.total_net := totals.total_net;
  return new;
end $$;
create trigger payroll_runs_guard before insert or update or delete on public.payroll_runs
  for each row execute function internal.payroll_runs_guard();

-- Items: only in runs that can still change; the sums come from the amounts. Locking the run row first
-- queues concurrent writers of one run, so each recount below sees the items written before it.
create function internal.payroll_items_guard() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  run_status text;
begin
  if tg_op in ('UPDATE', 'DELETE') then
    select status into run_status from public.payroll_runs where id = old.run_id for update;
    if run_status in ('locked', 'reversed') then
      perform internal.refuse_locked_payroll_run();
    end if;
  end if;
  if tg_op = 'DELETE' then
    return old;
  end if;
  select status into run_status from public.payroll_runs where id = new.run_id for update;
  if run_status in ('locked', 'reversed') then
    perform internal.refuse_locked_payroll_run();
  end if;
  new.gross_pay := new.basic_pay + new.night_differential + new.overtime_pay + new.holiday_pay + new.bonus;
  new.total_deductions := new.sss_ee + new.philhealth_ee + new.pagibig_ee + new.withholding_tax + new.loan_deductions;
  new.net_pay := new.gross_pay - new.total_deductions;
  if tg_op = 'INSERT' then
    new.created_at := now();
  else
    new.id := old.id;
    new.created_at := old.created_at;
  end if;
  new.updated_at := now();
  return new;
end $$;
create trigger payroll_items_guard before insert or update or delete on public.payroll_items
  for each row execute function internal.payroll_items_guard();

-- Touching a run makes its guard recount it (see payroll_runs_guard).
create function internal.payroll_items_recount() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  if tg_op in ('UPDATE', 'DELETE') then
    update public.payroll_runs set employee_count = employee_count where id = old.run_id;
  end if;
  if tg_op in ('INSERT', 'UPDATE') and (tg_op = 'INSERT' or new.run_id <> old.run_id) then
    update public.payroll_runs set employee_count = employee_count where id = new.run_id;
  end if;
  return null;
end $$;
create trigger payroll_items_recount after insert or update or delete on public.payroll_items
  for each row execute function internal.payroll_items_recount();

alter table public.pay_periods enable row level security;
alter table public.payroll_runs enable row level security;
alter table public.payroll_items enable row level security;
revoke all on public.pay_periods, public.payroll_runs, public.payroll_items from anon, authenticated;
grant select on public.pay_periods to authenticated;
grant select, insert, update, delete on public.payroll_runs, public.payroll_items to authenticated;

-- Pay periods are made outside the application; super admins read them all, everyone else the
-- periods of their own released payslips.
create policy pay_periods_read on public.pay_periods for select to authenticated
  using (internal.is_super_admin() or internal.payroll_period_released_to_me(id));

create policy payroll_runs_read on public.payroll_runs for select to authenticated
  using (internal.is_super_admin() or internal.payroll_run_released_to_me(id));
create policy payroll_runs_write on public.payroll_runs for all to authenticated
  using (internal.is_super_admin()) with check (internal.is_super_admin());

create policy payroll_items_read on public.payroll_items for select to authenticated
  using (internal.is_super_admin() or (user_id = auth.uid() and internal.payroll_run_released(run_id)));
create policy payroll_items_write on public.payroll_items for all to authenticated
  using (internal.is_super_admin()) with check (internal.is_super_admin());

-- The payroll passcode. What the application may see is the public row: whether a passcode and a
-- confirmed recovery address exist. The hash, the address, the codes and the wrong tries live in the
-- internal schema, which REST does not serve, and are written only by the gateway's passcode functions.
create table internal.payroll_passcodes (
  user_id                uuid primary key references public.profiles (id) on delete cascade,
  passcode_hash          text,
  recovery_email         text,
  recovery_confirmed_at  timestamptz,
  locked_until           timestamptz,
  updated_at             timestamptz not null default now()
);
grant select, insert, update, delete on internal.payroll_passcodes to service_role;

-- One row per mailed code: confirming a recovery address ('confirm_email') or resetting ('reset').
create table internal.payroll_passcode_codes (
  id         uuid primary key default gen_random_uuid(),
  user_id    uuid not null references public.profiles (id) on delete cascade,
  purpose    text not null check (purpose in ('confirm_email', 'reset')),
  email      text not null,
  code_hash  text not null,
  attempts   integer not null default 0,
  expires_at timestamptz not null,
  used_at    timestamptz,
  created_at timestamptz not null default now()
);
create index payroll_passcode_codes_user_idx on internal.payroll_passcode_codes (user_id, purpose, created_at desc);
grant select, insert, update, delete on internal.payroll_passcode_codes to service_role;

create table internal.payroll_passcode_failures (
  user_id   uuid not null references public.profiles (id) on delete cascade,
  failed_at timestamptz not null default now()
);
create index payroll_passcode_failures_user_idx on internal.payroll_passcode_failures (user_id, failed_at);
grant select, insert, delete on internal.payroll_passcode_failures to service_role;

create table public.payroll_security (
  user_id                 uuid primary key constraint payroll_security_user_id_fkey
                          references public.profiles (id) on delete cascade,
  has_passcode            boolean not null default false,
  recovery_email_verified boolean not null default false
);
alter table public.payroll_security enable row level security;
revoke all on public.payroll_security from anon, authenticated;
grant select on public.payroll_security to authenticated;
create policy payroll_security_read on public.payroll_security for select to authenticated
  using (user_id = auth.uid());

create function internal.payroll_passcodes_publish() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  insert into public.payroll_security (user_id, has_passcode, recovery_email_verified)
  values (new.user_id, coalesce(new.passcode_hash, '') <> '', new.recovery_confirmed_at is not null)
  on conflict (user_id) do update
    set has_passcode = excluded.has_passcode, recovery_email_verified = excluded.recovery_email_verified;
  return null;
end $$;
create trigger payroll_passcodes_publish after insert or update on internal.payroll_passcodes
  for each row execute function internal.payroll_passcodes_publish();
