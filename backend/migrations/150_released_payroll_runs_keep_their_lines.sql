-- A released payroll run (approved or paid) keeps its lines: its employees have seen their payslips,
-- so no writer changes, adds or removes a line of it, whichever way the write comes (REST, a
-- procedure, the server's own statements). An approved run that needs a correction is reopened: the
-- payroll manager moves it back to draft (its payslips are withdrawn until it is approved again) and
-- the move is recorded. A paid run is disbursed and stays as it is; corrections go to a later run.

create function internal.refuse_released_payroll_run(p_status text) returns void
language plpgsql
as $$
begin
  if p_status = 'approved' then
    raise exception 'That payroll run is approved and its payslips are out. Reopen it to change its lines.'
      using errcode = 'PT409', hint = 'reopen';
  end if;
  raise exception 'That payroll run is paid and its lines can no longer change.' using errcode = 'PT409', hint = 'locked';
end $$;
grant execute on function internal.refuse_released_payroll_run(text) to authenticated, service_role;

create or replace function internal.payroll_items_guard() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  run_status text;
begin
  if tg_op in ('UPDATE', 'DELETE') then
    -- A run removed in this statement (its lines go with it) no longer shows here.
    select status into run_status from public.payroll_runs where id = old.run_id for update;
    if run_status in ('locked', 'reversed') then
      perform internal.refuse_locked_payroll_run();
    elsif run_status in ('approved', 'paid') then
      perform internal.refuse_released_payroll_run(run_status);
    end if;
  end if;
  if tg_op = 'DELETE' then
    return old;
  end if;
  select status into run_status from public.payroll_runs where id = new.run_id for update;
  if run_status in ('locked', 'reversed') then
    perform internal.refuse_locked_payroll_run();
  elsif run_status in ('approved', 'paid') then
    perform internal.refuse_released_payroll_run(run_status);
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

-- Runs: as before, plus the reopening of an approved run (back to draft, its approval stamps
-- cleared), and a released run cannot be deleted by a request (its payslips would vanish unseen).
create or replace function internal.payroll_runs_guard() returns trigger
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
    if request and old.status in ('approved', 'paid') then
      perform internal.refuse_released_payroll_run(old.status);
    end if;
    return old;
  end if;
  if tg_op = 'INSERT' then
    if request and new.status <> 'draft' then
      raise exception 'A new payroll run starts as a draft.' using errcode = 'PT409', hint = 'not_allowed';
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
    or (old.status = 'approved' and new.status in ('paid', 'draft'))
    or (old.status = 'paid' and new.status = 'locked')) then
    raise exception 'A payroll run cannot move from % to %.', old.status, new.status using errcode = 'PT409', hint = 'not_allowed';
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
    elsif old.status = 'approved' and new.status = 'draft' then
      new.approved_by := null;
      new.approved_at := null;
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

-- The audit names a reopening as such.
create or replace function internal.audit_payroll_run() returns trigger
language plpgsql set search_path = public, pg_temp
as $$
declare
  recorded text[] := array['id', 'pay_period_id', 'status', 'approved_by', 'approved_at', 'paid_by', 'paid_at',
                           'locked_at', 'employee_count', 'total_gross', 'total_deductions', 'total_net'];
  after jsonb := (select jsonb_object_agg(key, value) from jsonb_each(to_jsonb(new)) where key = any (recorded));
  before jsonb;
begin
  if not internal.is_audited_writer() then
    return null;
  end if;
  if tg_op = 'INSERT' then
    perform internal.write_audit('create_payroll_run', 'payroll', new.id::text, null, after);
  elsif new.status is distinct from old.status then
    before := (select jsonb_object_agg(key, value) from jsonb_each(to_jsonb(old)) where key = any (recorded));
    perform internal.write_audit(case
                                   when new.status = 'approved' then 'approve_payroll_run'
                                   when new.status = 'paid' then 'mark_payroll_run_paid'
                                   when new.status = 'locked' then 'lock_payroll_run'
                                   when new.status = 'reversed' then 'reverse_payroll_run'
                                   when old.status = 'approved' and new.status = 'draft' then 'reopen_payroll_run'
                                   else 'change_payroll_run_status'
                                 end, 'payroll', new.id::text, before, after);
  end if;
  return null;
end $$;
