-- Text messaging: conversations on the company's numbers, their messages with delivery states and
-- costs, and the templates agents reply with. The server writes conversations and messages (sending,
-- provider events); people read what is theirs, mark conversations read and delete messages.

-- Numbers: staff read the active numbers they may send from (shared ones and their own); everyone
-- reads the number they hold, which their profile embeds; admins read all.
alter policy phone_numbers_read on public.phone_numbers
  using ((select internal.is_admin())
         or assigned_user_id = (select auth.uid())
         or ((select internal.is_staff()) and status = 'active' and assigned_user_id is null));

-- Conversations: who holds one, and the contact it is with (found by the server when it writes).
alter table public.sms_threads rename column assigned_to to assigned_user_id;
alter table public.sms_threads rename constraint sms_threads_assigned_to_fkey to sms_threads_assigned_user_id_fkey;
alter table public.sms_threads
  add column contact_id uuid constraint sms_threads_contact_id_fkey references public.contacts (id) on delete set null;
create index sms_threads_list_idx on public.sms_threads (last_message_at desc nulls last);
create index sms_threads_contact_number_idx on public.sms_threads (contact_number, last_message_at desc nulls last);
create index sms_threads_assigned_user_idx on public.sms_threads (assigned_user_id) where assigned_user_id is not null;
create index sms_threads_contact_idx on public.sms_threads (contact_id) where contact_id is not null;

-- The caller's active number, once per statement in the rules below.
create function internal.own_phone_number() returns text
language sql stable security definer set search_path = public, pg_temp
as $$ select phone_number from public.phone_numbers where assigned_user_id = auth.uid() and status = 'active' limit 1 $$;
revoke all on function internal.own_phone_number() from public;
grant execute on function internal.own_phone_number() to authenticated, service_role;

-- Conversations are written by the server only. Admins read all; other staff those they hold or that
-- run on their own active number (mark_thread_read below applies the same rule).
drop policy sms_threads_write on public.sms_threads;
revoke insert, update, delete on public.sms_threads from authenticated;
alter policy sms_threads_read on public.sms_threads
  using ((select internal.is_admin())
         or ((select internal.is_staff())
             and (assigned_user_id = (select auth.uid()) or our_number = (select internal.own_phone_number()))));

-- Messages. Inbound messages were stored as "received"; they arrived, which is "delivered".
update public.sms_logs set status = 'delivered' where status = 'received';
alter table public.sms_logs drop constraint sms_logs_thread_id_fkey;
alter table public.sms_logs
  add constraint sms_logs_thread_id_fkey foreign key (thread_id) references public.sms_threads (id) on delete cascade,
  add column media_urls jsonb not null default '[]' check (jsonb_typeof(media_urls) = 'array'),
  add column error_message text,
  add column segments integer not null default 1 check (segments >= 0),
  add column cost numeric check (cost >= 0),
  add column scheduled_for timestamptz,
  add column sent_at timestamptz,
  add column delivered_at timestamptz,
  add column provider_message_id text constraint sms_logs_provider_message_id_key unique,
  add constraint sms_logs_status_check
    check (status in ('queued', 'scheduled', 'sending', 'sent', 'delivered', 'delivery_failed', 'rejected')),
  add constraint sms_logs_scheduled_check check (status <> 'scheduled' or scheduled_for is not null);

-- Lists read newest first with nulls last: a conversation's messages, the history; the dispatcher
-- looks for scheduled messages that are due; the history searches numbers and text.
drop index public.sms_logs_thread_idx;
create index sms_logs_thread_idx on public.sms_logs (thread_id, created_at desc nulls last);
create index sms_logs_created_list_idx on public.sms_logs (created_at desc nulls last);
create index sms_logs_due_idx on public.sms_logs (scheduled_for) where status = 'scheduled';
create index sms_logs_from_number_trgm_idx on public.sms_logs using gin (from_number extensions.gin_trgm_ops);
create index sms_logs_to_number_trgm_idx on public.sms_logs using gin (to_number extensions.gin_trgm_ops);
create index sms_logs_body_trgm_idx on public.sms_logs using gin (body extensions.gin_trgm_ops);

-- A deleted message's old row carries its thread, so a conversation's filtered stream learns of it.
alter table public.sms_logs replica identity full;

-- Messages are written by the server only. Admins read all; other staff those they sent and those of
-- the conversations they read (the subquery is under the conversations' rule, evaluated once per
-- statement); staff delete what they read.
drop policy sms_logs_insert on public.sms_logs;
drop policy sms_logs_update on public.sms_logs;
revoke insert, update on public.sms_logs from authenticated;
alter policy sms_logs_read on public.sms_logs
  using ((select internal.is_admin())
         or ((select internal.is_staff()) and (user_id = (select auth.uid()) or thread_id in (select t.id from public.sms_threads t))));
alter policy sms_logs_delete on public.sms_logs
  using ((select internal.is_admin())
         or ((select internal.is_staff()) and (user_id = (select auth.uid()) or thread_id in (select t.id from public.sms_threads t))));

-- A deleted message leaves its conversation's preview: the conversation shows its newest remaining
-- message that went out or came in (or none).
create function internal.sms_threads_follow_deletes() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  update public.sms_threads t
     set last_message_at = newest.created_at, last_message_preview = newest.body
    from (select distinct thread_id from removed where thread_id is not null and status <> 'scheduled') d
    left join lateral (select l.created_at, l.body from public.sms_logs l
                        where l.thread_id = d.thread_id and l.status <> 'scheduled'
                        order by l.created_at desc nulls last limit 1) newest on true
   where t.id = d.thread_id
     and (t.last_message_at, t.last_message_preview) is distinct from (newest.created_at, newest.body);
  return null;
end $$;
create trigger sms_logs_thread_preview after delete on public.sms_logs
  referencing old table as removed for each statement execute function internal.sms_threads_follow_deletes();

-- Opening a conversation clears its unread count; only for a conversation the caller reads.
create function public.mark_thread_read(p_thread_id uuid) returns void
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
  update public.sms_threads set unread_count = 0 where id = p_thread_id and unread_count <> 0;
end $$;
revoke all on function public.mark_thread_read(uuid) from public;
grant execute on function public.mark_thread_read(uuid) to authenticated;

-- What the messages the caller reads have cost.
create function public.sms_cost_total() returns numeric
language sql stable security invoker
as $$ select coalesce(sum(cost), 0) from public.sms_logs $$;
revoke all on function public.sms_cost_total() from public;
grant execute on function public.sms_cost_total() to authenticated;

-- Templates: staff read them to reply with; super admins keep them, and whoever saves one is its
-- author, whatever the request says.
create policy sms_templates_read on public.sms_templates for select to authenticated using ((select internal.is_staff()));
drop trigger sms_templates_stamp on public.sms_templates;
create trigger sms_templates_stamp before insert or update on public.sms_templates
  for each row execute function internal.templates_stamp();
