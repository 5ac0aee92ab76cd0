-- The conversations a caller reads, checked once for both ways of marking one read.
create function internal.check_thread_readable(p_thread_id uuid) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  perform 1 from public.sms_threads t
   where t.id = p_thread_id
     and (internal.is_admin()
          or (internal.is_staff() and (t.assigned_user_id = auth.uid() or t.our_number = internal.own_phone_number())));
  if not found then
    raise exception 'That conversation no longer exists.' using errcode = 'P0002';
  end if;
end $$;
revoke all on function internal.check_thread_readable(uuid) from public;

create or replace function public.mark_thread_read(p_thread_id uuid) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  perform internal.check_thread_readable(p_thread_id);
  update public.sms_threads set unread_count = 0 where id = p_thread_id and unread_count <> 0;
end $$;

-- Marking a conversation read through the newest message the reader has seen: what arrived after it
-- stays unread, so a message that came in while the conversation was opening keeps its badge.
create function public.mark_thread_read(p_thread_id uuid, p_shown_through uuid) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_shown_at timestamptz;
begin
  perform internal.check_thread_readable(p_thread_id);
  select l.created_at into v_shown_at from public.sms_logs l where l.id = p_shown_through and l.thread_id = p_thread_id;
  if v_shown_at is null then
    -- A message of another conversation, or one deleted meanwhile, says nothing about what was read.
    return;
  end if;
  update public.sms_threads t
     set unread_count = least(t.unread_count,
                              (select count(*) from public.sms_logs l
                                where l.thread_id = p_thread_id and l.direction = 'inbound' and l.created_at > v_shown_at))
   where t.id = p_thread_id;
end $$;
revoke all on function public.mark_thread_read(uuid, uuid) from public;
grant execute on function public.mark_thread_read(uuid, uuid) to authenticated;
