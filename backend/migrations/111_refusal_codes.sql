-- A refusal the database raises for a person says what kind it is in its hint, so that the client
-- words it by that code (its one message table) and never by how the sentence begins: until now a
-- sentence reached the user only when it started with one of a few words, and "Select at least one
-- agent to assign the leads to." or "That correction needs a reason." became "You do not have
-- permission to do that.". The procedures and triggers below are those whose refusals carried no
-- code; each is restated as it stood, with a hint added to those refusals by their SQL state:
--   42501 forbidden, P0002 not_found, 22023 invalid, 23514 not_allowed, 22001 too_long,
--   40001 retry, 55000 conflict, PT409 locked, 23505 taken, and refused where the state is not fixed.
-- A lead import's row refusals, answered in its reply rather than raised, carry such a code as well.
-- The unknown time zone's refusal now says so in a sentence. Every refusal is raised with one of the
-- client's codes (a test reads them all from the database).

CREATE OR REPLACE FUNCTION internal.attendance_correction_bounds()
 RETURNS trigger
 LANGUAGE plpgsql
AS $function$
declare
  skew constant interval := interval '5 minutes';
  longest interval;
begin
  if not internal.is_request_role() then
    return new;
  end if;
  if new.time_in > now() + skew then
    raise exception 'That time in is in the future.' using errcode = '22023', hint = 'invalid';
  end if;
  if new.time_out > now() + skew then
    raise exception 'That time out is in the future.' using errcode = '22023', hint = 'invalid';
  end if;
  longest := internal.attendance_longest_session();
  if new.time_out - new.time_in > longest then
    raise exception 'That shift is longer than % hours, the longest a session may last.',
      trim_scale(round(extract(epoch from longest) / 3600, 2)) using errcode = '22023', hint = 'invalid';
  end if;
  return new;
end $function$;

CREATE OR REPLACE FUNCTION internal.attendance_derive()
 RETURNS trigger
 LANGUAGE plpgsql
AS $function$
declare
  correcting boolean := tg_op = 'UPDATE' and internal.is_request_role();
begin
  if new.time_out is not null and new.time_out <= new.time_in then
    raise exception 'That time out is not after the time in.' using errcode = '22023', hint = 'invalid';
  end if;
  if correcting then
    new.correction_reason := btrim(coalesce(new.correction_reason, ''));
    if new.correction_reason = '' then
      raise exception 'That correction needs a reason.' using errcode = '22023', hint = 'invalid';
    end if;
    new.status := case when new.time_out is null then 'active' else 'completed' end;
  end if;
  if tg_op = 'INSERT' or new.time_in is distinct from old.time_in then
    new.date := internal.business_day_of(new.time_in);
  end if;
  new.total_hours := case
    when new.time_out is null then null
    else round(floor(extract(epoch from new.time_out - new.time_in) / 60)::numeric / 60, 2)
  end;
  new.updated_at := now();
  if correcting then
    perform internal.write_audit('attendance_correction', 'attendance', new.id::text,
      jsonb_build_object('time_in', old.time_in, 'time_out', old.time_out, 'total_hours', old.total_hours,
                         'status', old.status, 'correction_reason', old.correction_reason),
      jsonb_build_object('time_in', new.time_in, 'time_out', new.time_out, 'total_hours', new.total_hours,
                         'status', new.status, 'correction_reason', new.correction_reason));
  end if;
  return new;
end $function$;

CREATE OR REPLACE FUNCTION internal.booking_for_move(p_booking_id uuid)
 RETURNS bookings
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
declare
  v_booking public.bookings;
begin
  select * into v_booking from public.bookings where id = p_booking_id for update;
  if not found then
    raise exception 'That record no longer exists.' using errcode = 'P0002', hint = 'not_found';
  end if;
  return v_booking;
end $function$;

CREATE OR REPLACE FUNCTION internal.bookings_before_update()
 RETURNS trigger
 LANGUAGE plpgsql
AS $function$
begin
  if internal.is_request_role() then
    if (to_jsonb(new) - 'category_id' - 'name' - 'age' - 'lt_type' - 'country' - 'civil_status' - 'number' - 'number_e164'
          - 'number_note' - 'email' - 'schedule_date' - 'schedule_time' - 'timezone' - 'leads_source' - 'dialer' - 'remarks'
          - 'updated_at')
       is distinct from
       (to_jsonb(old) - 'category_id' - 'name' - 'age' - 'lt_type' - 'country' - 'civil_status' - 'number' - 'number_e164'
          - 'number_note' - 'email' - 'schedule_date' - 'schedule_time' - 'timezone' - 'leads_source' - 'dialer' - 'remarks'
          - 'updated_at') then
      raise exception 'Only the booking''s details can be changed here; its stage, reference, delivery and owner are kept by the server.'
        using errcode = '42501', hint = 'forbidden';
    end if;
    if not (select internal.is_admin())
       and old.booking_status not in ('pending', 'returned') and not old.edit_requested then
      raise exception 'This booking is locked. Request an edit first.' using errcode = '42501', hint = 'forbidden';
    end if;
  end if;
  new.number_e164 := internal.to_e164(new.number);
  return new;
end $function$;

CREATE OR REPLACE FUNCTION internal.check_thread_readable(p_thread_id uuid)
 RETURNS void
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
begin
  perform 1 from public.sms_threads t
   where t.id = p_thread_id
     and (internal.is_admin()
          or (internal.is_staff() and (t.assigned_user_id = auth.uid() or t.our_number = internal.own_phone_number())));
  if not found then
    raise exception 'That conversation no longer exists.' using errcode = 'P0002', hint = 'not_found';
  end if;
end $function$;

CREATE OR REPLACE FUNCTION internal.contacts_check_request()
 RETURNS trigger
 LANGUAGE plpgsql
AS $function$
declare
  v_role text;
begin
  if not internal.is_request_role() then
    return new;
  end if;
  v_role := internal.app_role();
  if tg_op = 'UPDATE' and old.is_dnc and not new.is_dnc then
    raise exception 'Take a contact off the Do Not Call list with its switch.' using errcode = '42501', hint = 'forbidden';
  end if;
  if new.member_id is distinct from (case when tg_op = 'UPDATE' then old.member_id end)
     and v_role is distinct from 'super_admin' then
    raise exception 'Only super admins can change whose private contact this is.' using errcode = '42501', hint = 'forbidden';
  end if;
  if v_role is distinct from 'agent' then
    return new;
  end if;
  if tg_op = 'INSERT' then
    if new.assigned_user_id is not null and new.assigned_user_id is distinct from auth.uid() then
      raise exception 'Agents cannot assign contacts to others.' using errcode = '42501', hint = 'forbidden';
    end if;
  elsif (to_jsonb(new) - array['full_name', 'company', 'phone_primary', 'phone_mobile', 'phone_alt', 'email', 'city',
                               'state', 'zip', 'source', 'tags', 'status', 'is_dnc', 'phone_primary_e164',
                               'phone_mobile_e164', 'phone_alt_e164', 'sms_opted_out', 'last_contacted_at', 'updated_at'])
        is distinct from
        (to_jsonb(old) - array['full_name', 'company', 'phone_primary', 'phone_mobile', 'phone_alt', 'email', 'city',
                               'state', 'zip', 'source', 'tags', 'status', 'is_dnc', 'phone_primary_e164',
                               'phone_mobile_e164', 'phone_alt_e164', 'sms_opted_out', 'last_contacted_at', 'updated_at']) then
    raise exception 'Agents can change only a contact''s details, status and tags.' using errcode = '42501', hint = 'forbidden';
  end if;
  return new;
end $function$;

CREATE OR REPLACE FUNCTION internal.dnc_list_keep_number()
 RETURNS trigger
 LANGUAGE plpgsql
AS $function$
begin
  if internal.is_request_role() and new.phone_number is distinct from old.phone_number then
    raise exception 'A number leaves the Do Not Call list only through the contact''s switch.' using errcode = '42501', hint = 'forbidden';
  end if;
  return new;
end $function$;

CREATE OR REPLACE FUNCTION internal.dnc_list_normalise()
 RETURNS trigger
 LANGUAGE plpgsql
AS $function$
declare
  v_number text := internal.to_e164(new.phone_number);
begin
  if v_number is null then
    if internal.is_request_role() then
      raise exception 'That is not a dialable phone number.' using errcode = '22023', hint = 'invalid';
    end if;
    return null;
  end if;
  new.phone_number := v_number;
  if internal.is_request_role() then
    new.added_by := case when tg_op = 'INSERT' then auth.uid() else old.added_by end;
    new.created_at := case when tg_op = 'INSERT' then now() else old.created_at end;
  end if;
  return new;
end $function$;

CREATE OR REPLACE FUNCTION internal.import_lead_set(p_batch_id uuid, p_agents uuid[], p_turn integer, p_category_id uuid, p_rows json)
 RETURNS json
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
declare
  v_imported integer;
  v_written integer;
begin
  if to_regclass('pg_temp.lead_chunk') is not null then
    drop table pg_temp.lead_chunk;
  end if;
  create temp table lead_chunk on commit drop as
  select r.idx::integer as idx,
         internal.lead_row_e164(r.value) as e164,
         case when json_typeof(r.value) = 'object' then r.value ->> 'full_name' end as full_name,
         case when json_typeof(r.value) = 'object' then r.value ->> 'email' end as email,
         case when json_typeof(r.value) = 'object' then r.value ->> 'company' end as company,
         coalesce(case when json_typeof(r.value) = 'object' and json_typeof(r.value -> 'extra_data') <> 'null'
                       then r.value -> 'extra_data' end, '{}'::json) as extra,
         null::text as code, null::text as message, null::text as answer,
         null::uuid as contact_id, null::uuid as agent
    from json_array_elements(p_rows) with ordinality r(value, idx);

  update lead_chunk c set code = p.code, message = p.message
    from lead_chunk x cross join lateral internal.lead_row_problem(x.full_name, x.email, x.company, x.extra) p
   where x.idx = c.idx and p.code is not null;
  update lead_chunk set answer = 'invalid_phone' where code is null and e164 is null;
  update lead_chunk c set answer = 'dnc'
   where code is null and answer is null and exists (select 1 from public.dnc_list d where d.phone_number = c.e164);

  -- The contact of each number, as the row-by-row steps find it.
  update lead_chunk c set contact_id = (
    select k.id from public.contacts k
     where (k.phone_primary_e164 = c.e164 or k.phone_mobile_e164 = c.e164 or k.phone_alt_e164 = c.e164)
       and k.member_id is null
     order by case when k.phone_primary_e164 = c.e164 then 0 when k.phone_mobile_e164 = c.e164 then 1 else 2 end,
              k.created_at, k.id
     limit 1)
   where code is null and answer is null;
  update lead_chunk c set answer = 'dnc'
    from public.contacts k
   where k.id = c.contact_id and c.answer is null and c.code is null and (k.is_dnc or k.status = 'dnc');
  update lead_chunk c set answer = 'duplicate'
   where code is null and answer is null and contact_id is not null
     and exists (select 1 from public.leads l where l.batch_id = p_batch_id and l.contact_id = c.contact_id);
  -- Later rows of a contact (or of a new number) already taken by an earlier row of the chunk.
  update lead_chunk c set answer = 'duplicate'
    from (select idx, row_number() over (partition by contact_id, case when contact_id is null then e164 end order by idx) as nth
            from lead_chunk where code is null and answer is null) t
   where t.idx = c.idx and t.nth > 1;
  update lead_chunk c set answer = 'imported', agent = p_agents[1 + (p_turn + t.rank - 1) % cardinality(p_agents)]
    from (select idx, row_number() over (order by idx)::integer as rank from lead_chunk where code is null and answer is null) t
   where t.idx = c.idx;
  select count(*) into v_imported from lead_chunk where answer = 'imported';

  update public.contacts k set
    full_name = case when coalesce(btrim(k.full_name), '') = '' then coalesce(nullif(btrim(c.full_name), ''), k.full_name) else k.full_name end,
    email = case when coalesce(btrim(k.email), '') = '' then coalesce(nullif(btrim(c.email), ''), k.email) else k.email end,
    company = case when coalesce(btrim(k.company), '') = '' then coalesce(nullif(btrim(c.company), ''), k.company) else k.company end
    from lead_chunk c
   where c.answer = 'imported' and c.contact_id = k.id
     and ((coalesce(btrim(k.full_name), '') = '' and nullif(btrim(c.full_name), '') is not null)
       or (coalesce(btrim(k.email), '') = '' and nullif(btrim(c.email), '') is not null)
       or (coalesce(btrim(k.company), '') = '' and nullif(btrim(c.company), '') is not null));

  with created as (
    insert into public.contacts (full_name, email, company, phone_primary, source)
    select nullif(btrim(full_name), ''), nullif(btrim(email), ''), nullif(btrim(company), ''), e164, 'Lead import'
      from lead_chunk where answer = 'imported' and contact_id is null order by idx
    on conflict (phone_primary_e164) where member_id is null do nothing
    returning id, phone_primary_e164),
  numbers as (select jsonb_object_agg(phone_primary_e164, id) as ids from created)
  update lead_chunk c set contact_id = ((select ids from numbers) ->> c.e164)::uuid
   where c.answer = 'imported' and c.contact_id is null;
  if exists (select 1 from lead_chunk where answer = 'imported' and contact_id is null) then
    raise exception 'A contact of this chunk was created meanwhile.' using errcode = '40001', hint = 'retry';
  end if;

  insert into public.leads (batch_id, contact_id, assigned_agent_id, category_id, extra_data)
  select p_batch_id, contact_id, agent, p_category_id, extra from lead_chunk where answer = 'imported' order by idx
  on conflict on constraint leads_batch_id_contact_id_key do nothing;
  get diagnostics v_written = row_count;
  if v_written <> v_imported then
    raise exception 'A lead of this chunk was created meanwhile.' using errcode = '40001', hint = 'retry';
  end if;

  return json_build_object(
    'answers', coalesce((select json_agg(case when code is not null
                                              then json_build_object('code', code, 'message', message, 'details', null,
                                                                 'hint', case code when '22001' then 'too_long' else 'invalid' end)
                                              else to_json(answer) end order by idx)
                           from lead_chunk), '[]'::json),
    'turn', p_turn + v_imported);
end $function$;

CREATE OR REPLACE FUNCTION internal.import_one_lead(p_batch_id uuid, p_agent_id uuid, p_category_id uuid, p_e164 text, p_full_name text, p_email text, p_company text, p_extra json)
 RETURNS text
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
declare
  v_name text := nullif(btrim(p_full_name), '');
  v_email text := nullif(btrim(p_email), '');
  v_company text := nullif(btrim(p_company), '');
  v_extra json := coalesce(p_extra, '{}'::json);
  v_problem record;
  v_contact public.contacts;
begin
  select * into v_problem from internal.lead_row_problem(p_full_name, p_email, p_company, v_extra);
  if v_problem.code is not null then
    raise exception '%', v_problem.message using errcode = v_problem.code, hint = 'refused';
  end if;
  if p_e164 is null then
    return 'invalid_phone';
  end if;
  if exists (select 1 from public.dnc_list where phone_number = p_e164) then
    return 'dnc';
  end if;

  select * into v_contact from public.contacts
   where (phone_primary_e164 = p_e164 or phone_mobile_e164 = p_e164 or phone_alt_e164 = p_e164) and member_id is null
   order by case when phone_primary_e164 = p_e164 then 0 when phone_mobile_e164 = p_e164 then 1 else 2 end,
            created_at, id
   limit 1;
  if found then
    if v_contact.is_dnc or v_contact.status = 'dnc' then
      return 'dnc';
    end if;
    if exists (select 1 from public.leads where batch_id = p_batch_id and contact_id = v_contact.id) then
      return 'duplicate';
    end if;
    -- A known contact keeps what it has; the sheet only fills its blanks.
    update public.contacts set
      full_name = case when coalesce(btrim(full_name), '') = '' then coalesce(v_name, full_name) else full_name end,
      email = case when coalesce(btrim(email), '') = '' then coalesce(v_email, email) else email end,
      company = case when coalesce(btrim(company), '') = '' then coalesce(v_company, company) else company end
     where id = v_contact.id
       and ((coalesce(btrim(full_name), '') = '' and v_name is not null)
         or (coalesce(btrim(email), '') = '' and v_email is not null)
         or (coalesce(btrim(company), '') = '' and v_company is not null));
  else
    insert into public.contacts (full_name, email, company, phone_primary, source)
    values (v_name, v_email, v_company, p_e164, 'Lead import')
    on conflict (phone_primary_e164) where member_id is null do nothing
    returning * into v_contact;
    if v_contact.id is null then
      -- Created meanwhile by someone else: take that one.
      select * into v_contact from public.contacts where phone_primary_e164 = p_e164 and member_id is null;
      if v_contact.is_dnc or v_contact.status = 'dnc' then
        return 'dnc';
      end if;
    end if;
  end if;

  insert into public.leads (batch_id, contact_id, assigned_agent_id, category_id, extra_data)
  values (p_batch_id, v_contact.id, p_agent_id, p_category_id, v_extra)
  on conflict on constraint leads_batch_id_contact_id_key do nothing;
  return case when found then 'imported' else 'duplicate' end;
end $function$;

CREATE OR REPLACE FUNCTION internal.only_columns_change()
 RETURNS trigger
 LANGUAGE plpgsql
AS $function$
begin
  if current_user not in ('anon', 'authenticated') then
    return new;
  end if;
  if (to_jsonb(new) - tg_argv) is distinct from (to_jsonb(old) - tg_argv) then
    raise exception 'Only % can be changed here.', array_to_string(tg_argv, ', ') using errcode = '42501', hint = 'forbidden';
  end if;
  return new;
end $function$;

CREATE OR REPLACE FUNCTION internal.payroll_runs_guard()
 RETURNS trigger
 LANGUAGE plpgsql
AS $function$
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
      raise exception 'A new payroll run starts as a draft.' using errcode = 'PT409', hint = 'locked';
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
    raise exception 'A payroll run cannot move from % to %.', old.status, new.status using errcode = 'PT409', hint = 'locked';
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
end $function$;

CREATE OR REPLACE FUNCTION internal.profiles_guard_update()
 RETURNS trigger
 LANGUAGE plpgsql
AS $function$
begin
  if current_user not in ('anon', 'authenticated') or internal.is_super_admin() then
    return new;
  end if;
  if (to_jsonb(new) - 'full_name' - 'updated_at') is distinct from (to_jsonb(old) - 'full_name' - 'updated_at') then
    raise exception 'You can only change your own name.' using errcode = '42501', hint = 'forbidden';
  end if;
  return new;
end $function$;

CREATE OR REPLACE FUNCTION internal.refuse_locked_payroll_run()
 RETURNS void
 LANGUAGE plpgsql
AS $function$
begin
  raise exception 'That payroll run is locked and can no longer change.' using errcode = 'PT409', hint = 'locked';
end $function$;

CREATE OR REPLACE FUNCTION internal.refuse_unknown_time_zone()
 RETURNS trigger
 LANGUAGE plpgsql
AS $function$
begin
  if not internal.is_time_zone(new.timezone) then
    raise exception 'That time zone is unknown: choose a zone name such as America/New_York.' using errcode = 'check_violation',
      detail = 'The time zone must be a zone name such as America/New_York.', hint = 'not_allowed';
  end if;
  return new;
end $function$;

CREATE OR REPLACE FUNCTION internal.require_lead_agent(p_agent_id uuid)
 RETURNS void
 LANGUAGE plpgsql
 STABLE SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
begin
  if p_agent_id is null
     or not exists (select 1 from public.profiles where id = p_agent_id and is_active and role = 'agent') then
    raise exception 'That agent cannot be assigned leads.' using errcode = '22023', hint = 'invalid';
  end if;
end $function$;

CREATE OR REPLACE FUNCTION internal.require_lead_batch(p_batch_id uuid)
 RETURNS void
 LANGUAGE plpgsql
 STABLE SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
begin
  if p_batch_id is null or not exists (select 1 from public.lead_batches where id = p_batch_id) then
    raise exception 'That lead batch no longer exists.' using errcode = 'P0002', hint = 'not_found';
  end if;
end $function$;

CREATE OR REPLACE FUNCTION internal.require_lead_importer()
 RETURNS void
 LANGUAGE plpgsql
 STABLE
AS $function$
begin
  if not internal.is_admin() then
    raise exception 'Only admins can import leads.' using errcode = '42501', hint = 'forbidden';
  end if;
end $function$;

CREATE OR REPLACE FUNCTION public.attendance_time_in(p_device text DEFAULT NULL::text)
 RETURNS SETOF attendance
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
declare
  opened public.attendance;
begin
  if not internal.can_open('/attendance') then
    raise exception 'Only signed-in staff can record attendance.' using errcode = '42501', hint = 'forbidden';
  end if;
  begin
    insert into public.attendance (user_id, date, time_in, status, ip_address, device_info)
    values (auth.uid(), internal.business_day_of(now()), now(), 'active',
            left(nullif(current_setting('request.client.address', true), ''), 64),
            left(nullif(btrim(p_device), ''), 200))
    returning * into opened;
  exception when unique_violation then
    raise exception 'You are already timed in.' using errcode = '22023', hint = 'invalid';
  end;
  return next opened;
end $function$;

CREATE OR REPLACE FUNCTION public.attendance_time_out()
 RETURNS integer
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
declare
  closed integer;
begin
  if not internal.can_open('/attendance') then
    raise exception 'Only signed-in staff can record attendance.' using errcode = '42501', hint = 'forbidden';
  end if;
  update public.attendance set time_out = now(), status = 'completed'
   where user_id = auth.uid() and time_out is null and time_in < now();
  get diagnostics closed = row_count;
  return closed;
end $function$;

CREATE OR REPLACE FUNCTION public.clear_contact_dnc(p_contact_id uuid)
 RETURNS void
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
declare
  v_contact public.contacts;
  v_removed text[];
begin
  if not internal.is_staff() then
    raise exception 'Only staff can change the Do Not Call list.' using errcode = '42501', hint = 'forbidden';
  end if;
  select * into v_contact from public.contacts
   where id = p_contact_id and (member_id is null or internal.is_super_admin())
     for update;
  if not found then
    raise exception 'That record no longer exists.' using errcode = 'P0002', hint = 'not_found';
  end if;
  with removed as (
    delete from public.dnc_list
     where phone_number in (v_contact.phone_primary_e164, v_contact.phone_mobile_e164, v_contact.phone_alt_e164)
    returning phone_number)
  select coalesce(array_agg(phone_number order by phone_number), '{}') into v_removed from removed;
  update public.contacts set is_dnc = false, status = 'active' where id = p_contact_id;
  perform internal.write_audit('remove_dnc', 'contact', p_contact_id::text,
                               jsonb_build_object('is_dnc', v_contact.is_dnc, 'status', v_contact.status,
                                                  'dnc_numbers', to_jsonb(v_removed)),
                               jsonb_build_object('is_dnc', false, 'status', 'active'));
end $function$;

CREATE OR REPLACE FUNCTION public.create_private_member_lead(p_full_name text, p_phone text, p_email text, p_notes text)
 RETURNS uuid
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
declare
  me uuid := auth.uid();
  contact uuid;
  lead uuid;
begin
  if me is null or coalesce(internal.app_role(), '') <> 'member' then
    raise exception 'Only members keep private leads.' using errcode = '42501', hint = 'forbidden';
  end if;
  if btrim(coalesce(p_full_name, '')) = '' then
    raise exception 'Enter the lead''s name.' using errcode = '22023', hint = 'invalid';
  end if;
  if btrim(coalesce(p_phone, '')) = '' then
    raise exception 'Enter the lead''s phone number.' using errcode = '22023', hint = 'invalid';
  end if;
  begin
    insert into public.contacts (full_name, phone_primary, email, member_id)
    values (btrim(p_full_name), btrim(p_phone), nullif(btrim(coalesce(p_email, '')), ''), me)
    returning id into contact;
  exception when unique_violation then
    raise exception 'That phone number is already in use.' using errcode = '23505', hint = 'taken';
  end;
  insert into public.leads (contact_id, member_id, notes) values (contact, me, p_notes) returning id into lead;
  return lead;
end $function$;

CREATE OR REPLACE FUNCTION public.import_lead_rows(p_batch_id uuid, p_position integer, p_agent_ids uuid[], p_turn integer, p_category_id uuid, p_rows json)
 RETURNS json
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
declare
  v_stored json;
  v_agents uuid[] := coalesce(p_agent_ids, '{}');
  v_count integer := coalesce(cardinality(p_agent_ids), 0);
  v_turn integer := p_turn;
  v_answers json[] := '{}';
  v_row json;
  v_answer text;
  v_agent uuid;
  v_result json;
  v_state text;
  v_message text;
  v_detail text;
begin
  perform internal.require_lead_importer();
  if p_position is null or p_position < 0 or p_turn is null or p_turn < 0 then
    raise exception 'That chunk position or turn is not a whole number from 0.' using errcode = '22023', hint = 'invalid';
  end if;
  if p_rows is null or json_typeof(p_rows) <> 'array' then
    raise exception 'That chunk has no list of rows.' using errcode = '22023', hint = 'invalid';
  end if;
  if json_array_length(p_rows) > 1000 then
    raise exception 'That chunk has more than 1,000 rows.' using errcode = '22023', hint = 'invalid';
  end if;
  if v_count = 0 then
    raise exception 'Select at least one agent to assign the leads to.' using errcode = '22023', hint = 'invalid';
  end if;
  foreach v_agent in array v_agents loop
    perform internal.require_lead_agent(v_agent);
  end loop;
  perform internal.require_lead_batch(p_batch_id);

  -- One writer per chunk: a repeat waits for the first and then finds its answer.
  perform pg_advisory_xact_lock(hashtext(p_batch_id::text), p_position);
  select answer into v_stored from internal.lead_import_chunks where batch_id = p_batch_id and position = p_position;
  if found then
    return v_stored;
  end if;

  begin
    v_result := internal.import_lead_set(p_batch_id, v_agents, p_turn, p_category_id, p_rows);
  exception when others then
    v_result := null;
  end;
  if v_result is null then
    for v_row in select value from json_array_elements(p_rows) loop
      begin
        v_answer := internal.import_one_lead(
          p_batch_id, v_agents[1 + v_turn % v_count], p_category_id, internal.lead_row_e164(v_row),
          case when json_typeof(v_row) = 'object' then v_row ->> 'full_name' end,
          case when json_typeof(v_row) = 'object' then v_row ->> 'email' end,
          case when json_typeof(v_row) = 'object' then v_row ->> 'company' end,
          case when json_typeof(v_row) = 'object' and json_typeof(v_row -> 'extra_data') <> 'null' then v_row -> 'extra_data' end);
        if v_answer = 'imported' then
          v_turn := v_turn + 1;
        end if;
        v_answers := v_answers || to_json(v_answer);
      exception when others then
        get stacked diagnostics v_state = returned_sqlstate, v_message = message_text, v_detail = pg_exception_detail;
        v_answers := v_answers || json_build_object('code', v_state, 'message', v_message, 'details', nullif(v_detail, ''));
      end;
    end loop;
    v_result := json_build_object('answers', array_to_json(v_answers), 'turn', v_turn);
  end if;

  insert into internal.lead_import_chunks (batch_id, position, answer) values (p_batch_id, p_position, v_result);
  return v_result;
end $function$;

CREATE OR REPLACE FUNCTION public.request_booking_edit(p_booking_id uuid, p_note text)
 RETURNS void
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
declare
  v_booking public.bookings;
  v_note text := nullif(btrim(coalesce(p_note, '')), '');
begin
  v_booking := internal.booking_for_move(p_booking_id);
  if v_booking.agent_id is distinct from auth.uid() or internal.app_role() is null then
    raise exception 'Only the booking''s agent can request an edit.' using errcode = '42501', hint = 'forbidden';
  end if;
  if v_booking.booking_status not in ('calling', 'voice_mail', 'hangup') then
    raise exception 'Only bookings being called (Calling, Voice Mail or Hangup) take an edit request.' using errcode = '42501', hint = 'forbidden';
  end if;
  if v_booking.edit_requested then
    raise exception 'This booking already has an edit request.' using errcode = '42501', hint = 'forbidden';
  end if;
  if v_note is null then
    raise exception 'That request needs a note.' using errcode = '22023', hint = 'invalid';
  end if;
  update public.bookings set edit_requested = true where id = p_booking_id;
  perform internal.log_booking_move(p_booking_id, v_booking.booking_status, v_booking.booking_status, v_note);
end $function$;

CREATE OR REPLACE FUNCTION public.resubmit_booking(p_booking_id uuid)
 RETURNS void
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
declare
  v_booking public.bookings;
begin
  v_booking := internal.booking_for_move(p_booking_id);
  if v_booking.agent_id is distinct from auth.uid() or internal.app_role() is null then
    raise exception 'Only the booking''s agent can resubmit it.' using errcode = '42501', hint = 'forbidden';
  end if;
  if v_booking.booking_status <> 'returned' and not v_booking.edit_requested then
    raise exception 'Only a returned booking or one with an edit request can be resubmitted.' using errcode = '42501', hint = 'forbidden';
  end if;
  update public.bookings
     set booking_status = 'pending', edit_requested = false, return_note = null, submitted_at = now(),
         rejection_reason = null, confirmed_by = null, confirmed_at = null
   where id = p_booking_id;
  perform internal.log_booking_move(p_booking_id, v_booking.booking_status, 'pending', 'Resubmitted');
end $function$;

CREATE OR REPLACE FUNCTION public.save_call_disposition(p_call_log_id uuid, p_disposition text, p_notes text, p_callback_at timestamp with time zone, p_contact_status text)
 RETURNS void
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
declare
  v_log public.call_logs;
  v_label text;
  v_other text;
begin
  if auth.uid() is null or internal.app_role() is null then
    raise exception 'Not signed in.' using errcode = '42501', hint = 'forbidden';
  end if;
  select * into v_log from public.call_logs where id = p_call_log_id;
  if not found then
    raise exception 'That record no longer exists.' using errcode = 'P0002', hint = 'not_found';
  end if;
  if v_log.user_id is distinct from auth.uid() and not internal.is_admin() then
    raise exception 'You can only record outcomes of your own calls.' using errcode = '42501', hint = 'forbidden';
  end if;
  select d.label into v_label from public.call_dispositions d where d.label = p_disposition and d.is_active;
  if not found then
    raise exception 'That outcome is not available.' using errcode = '23514', hint = 'not_allowed';
  end if;
  if p_contact_status is not null and p_contact_status not in ('new', 'active', 'dnc', 'archived') then
    raise exception 'That contact status is not allowed.' using errcode = '23514', hint = 'not_allowed';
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
end $function$;

CREATE OR REPLACE FUNCTION public.save_ring_group(p_id uuid, p_create boolean, p_name text, p_strategy text, p_ring_timeout integer, p_is_active boolean, p_members jsonb)
 RETURNS uuid
 LANGUAGE plpgsql
 SET search_path TO 'public', 'pg_temp'
AS $function$
declare
  v_members jsonb := coalesce(p_members, '[]'::jsonb);
  v_before jsonb;
  v_after jsonb;
begin
  if not internal.is_super_admin() then
    raise exception 'Only super admins can manage ring groups.' using errcode = '42501', hint = 'forbidden';
  end if;
  if p_id is null or p_create is null then
    raise exception 'A ring group save needs its id and whether it creates the group.' using errcode = '22023', hint = 'invalid';
  end if;
  if jsonb_typeof(v_members) <> 'array' then
    raise exception 'The members must be a list.' using errcode = '22023', hint = 'invalid';
  end if;
  perform 1 from public.ring_groups where id = p_id for update;
  v_before := internal.audited_ring_group(p_id);
  if p_create then
    insert into public.ring_groups (id, name, strategy, ring_timeout, is_active)
    values (p_id, btrim(p_name), p_strategy, p_ring_timeout, p_is_active)
    on conflict (id) do update
      set name = excluded.name, strategy = excluded.strategy, ring_timeout = excluded.ring_timeout,
          is_active = excluded.is_active;
  else
    update public.ring_groups
       set name = btrim(p_name), strategy = p_strategy, ring_timeout = p_ring_timeout, is_active = p_is_active
     where id = p_id;
    if not found then
      raise exception 'That record no longer exists.' using errcode = 'P0002', hint = 'not_found';
    end if;
  end if;

  delete from public.ring_group_members m
   where m.ring_group_id = p_id
     and not exists (select from jsonb_array_elements(v_members) e where (e ->> 'user_id')::uuid = m.user_id);
  insert into public.ring_group_members (ring_group_id, user_id, priority)
  select p_id, (e ->> 'user_id')::uuid, (e ->> 'priority')::integer
    from jsonb_array_elements(v_members) e
  on conflict on constraint ring_group_members_ring_group_id_user_id_key do update set priority = excluded.priority;

  -- A save sent again after its answer was lost changes nothing and records nothing.
  v_after := internal.audited_ring_group(p_id);
  if v_before is distinct from v_after then
    perform internal.write_audit(case when v_before is null then 'create_ring_group' else 'update_ring_group' end,
                                 'routing', p_id::text, v_before, v_after);
  end if;
  return p_id;
end $function$;

CREATE OR REPLACE FUNCTION public.set_booking_status(p_booking_id uuid, p_status text, p_note text DEFAULT NULL::text)
 RETURNS void
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
declare
  v_booking public.bookings;
  v_note text := nullif(btrim(coalesce(p_note, '')), '');
begin
  if not internal.is_admin() then
    raise exception 'Only supervisors can move a booking to another stage.' using errcode = '42501', hint = 'forbidden';
  end if;
  if p_status is null
     or p_status not in ('pending', 'calling', 'voice_mail', 'hangup', 'confirmed', 'rejected', 'returned') then
    raise exception 'That stage does not exist.' using errcode = '22023', hint = 'invalid';
  end if;
  if p_status in ('returned', 'rejected') and v_note is null then
    raise exception 'That move needs a note.' using errcode = '22023', hint = 'invalid';
  end if;
  v_booking := internal.booking_for_move(p_booking_id);
  update public.bookings
     set booking_status = p_status,
         return_note = case when p_status = 'returned' then v_note end,
         rejection_reason = case when p_status = 'rejected' then v_note end,
         confirmed_by = case when p_status = 'confirmed' then auth.uid() end,
         confirmed_at = case when p_status = 'confirmed' then now() end,
         email_status = case when p_status = 'confirmed' then 'not_sent' else email_status end,
         sms_status = case when p_status = 'confirmed' then 'not_sent' else sms_status end
   where id = p_booking_id;
  perform internal.log_booking_move(p_booking_id, v_booking.booking_status, p_status, v_note);
end $function$;

CREATE OR REPLACE FUNCTION public.set_presence(p_presence text)
 RETURNS void
 LANGUAGE plpgsql
 SECURITY DEFINER
 SET search_path TO 'public', 'pg_temp'
AS $function$
begin
  if internal.app_role() is null then
    raise exception 'Not signed in.' using errcode = '42501', hint = 'forbidden';
  end if;
  if p_presence is null or p_presence not in ('available', 'busy', 'away', 'offline') then
    raise exception 'That presence value is not allowed.' using errcode = '23514', hint = 'not_allowed';
  end if;
  update public.profiles set presence = p_presence, last_seen_at = now() where id = auth.uid();
  if not found then
    raise exception 'That record no longer exists.' using errcode = 'P0002', hint = 'not_found';
  end if;
end $function$;

CREATE OR REPLACE FUNCTION public.set_route_permission(p_route_path text, p_role text, p_enabled boolean, p_roles_now text[])
 RETURNS void
 LANGUAGE plpgsql
 SET search_path TO 'public', 'pg_temp'
AS $function$
declare
  v_before boolean;
  v_id uuid;
begin
  if not internal.is_super_admin() then
    raise exception 'You do not have permission to do that.' using errcode = '42501', hint = 'forbidden';
  end if;
  if p_route_path is null or p_role is null or p_enabled is null then
    raise exception 'A permission needs its page, its role and whether it is on.' using errcode = '22023', hint = 'invalid';
  end if;
  perform pg_advisory_xact_lock(hashtextextended('feature_permissions ' || p_route_path, 0));
  perform set_config('zelmo.permission_audited', 'on', true);
  if exists (select from public.feature_permissions where route_path = p_route_path) then
    -- A page with overrides is closed to a role without a row.
    v_before := coalesce((select enabled from public.feature_permissions
                           where route_path = p_route_path and role = p_role), false);
  else
    v_before := p_role = any (coalesce(p_roles_now, '{}'));
    insert into public.feature_permissions (role, route_path, enabled)
    select r, p_route_path, r = any (coalesce(p_roles_now, '{}'))
      from unnest(array['super_admin', 'admin', 'agent', 'member']) r
     where r <> p_role;
  end if;
  insert into public.feature_permissions (role, route_path, enabled) values (p_role, p_route_path, p_enabled)
  on conflict on constraint feature_permissions_role_route_path_key do update set enabled = excluded.enabled
  returning id into v_id;
  perform set_config('zelmo.permission_audited', '', true);
  if v_before is distinct from p_enabled then
    perform internal.write_audit('update_permission', 'settings', v_id::text,
                                 internal.audited_permission(p_role, p_route_path, v_before),
                                 internal.audited_permission(p_role, p_route_path, p_enabled));
  end if;
end $function$;

