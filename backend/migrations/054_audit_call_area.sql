-- Calls are audited under the area "call", one of the areas the audit log is read by (it was "call_log").
create or replace function internal.close_call_log(p_call_log_id uuid, p_answered_at timestamptz) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_call public.call_logs;
  v_answered timestamptz;
begin
  select * into v_call from public.call_logs
   where id = p_call_log_id and internal.call_status_rank(status) < 3 for update;
  if not found then
    return;
  end if;
  v_answered := coalesce(v_call.answered_at,
                         case when p_answered_at is not null then least(greatest(p_answered_at, v_call.started_at), now()) end);
  update public.call_logs set
    answered_at = v_answered,
    ended_at = now(),
    duration_seconds = internal.whole_seconds(started_at, now()),
    talk_time_seconds = coalesce(internal.whole_seconds(v_answered, now()), 0),
    status = internal.ended_status(hangup_cause, v_answered is not null)
   where id = v_call.id;
  if v_call.user_id is distinct from auth.uid() then
    perform internal.write_audit('hangup_call', 'call', v_call.id::text,
                                 jsonb_build_object('status', v_call.status), null);
  end if;
end $$;

update public.audit_logs set entity_type = 'call' where entity_type = 'call_log';
