-- Searching and listing contacts and leads stays fast at a hundred thousand contacts.

-- Row security keeps every qualifier that is not leakproof behind the policy's own condition, so a
-- pattern search (LIKE / ILIKE) could never use the trigram indexes and read the whole table. The
-- pattern functions raise errors only for a malformed pattern, never because of the row's value, so
-- they reveal nothing about rows a policy hides.
alter function pg_catalog.texticlike(text, text) leakproof;
alter function pg_catalog.textlike(text, text) leakproof;

-- Policies that ask who the caller is once per statement (an init plan) rather than once per row.
drop policy contacts_read on public.contacts;
create policy contacts_read on public.contacts for select to authenticated using ((select internal.is_staff()));
alter policy contacts_insert on public.contacts with check ((select internal.is_staff()));
alter policy contacts_update on public.contacts using ((select internal.is_staff())) with check ((select internal.is_staff()));
alter policy contacts_delete on public.contacts using ((select internal.is_super_admin()));
alter policy contact_notes_read on public.contact_notes using ((select internal.is_staff()));
alter policy contact_notes_insert on public.contact_notes with check ((select internal.is_staff()));
alter policy contact_notes_delete on public.contact_notes using ((select internal.is_super_admin()));
alter policy dnc_list_staff on public.dnc_list using ((select internal.is_staff())) with check ((select internal.is_staff()));
alter policy booking_categories_read on public.booking_categories using ((select internal.is_staff()));
alter policy booking_categories_write on public.booking_categories
  using ((select internal.is_super_admin())) with check ((select internal.is_super_admin()));
alter policy sms_logs_read on public.sms_logs
  using ((select internal.is_admin()) or (user_id = (select auth.uid()) and (select internal.is_staff())));
alter policy sms_logs_insert on public.sms_logs
  with check ((select internal.is_admin()) or (user_id = (select auth.uid()) and (select internal.is_staff())));
alter policy sms_logs_update on public.sms_logs
  using ((select internal.is_admin()) or (user_id = (select auth.uid()) and (select internal.is_staff())))
  with check ((select internal.is_admin()) or (user_id = (select auth.uid()) and (select internal.is_staff())));
alter policy sms_logs_delete on public.sms_logs using ((select internal.is_super_admin()));
alter policy lead_batches_read on public.lead_batches
  using ((select internal.is_admin()) or ((select internal.app_role()) = 'agent' and internal.holds_leads_of(id)));
alter policy lead_batches_insert on public.lead_batches with check ((select internal.is_admin()));
alter policy lead_batches_update on public.lead_batches using ((select internal.is_admin())) with check ((select internal.is_admin()));
alter policy lead_batches_delete on public.lead_batches using ((select internal.is_super_admin()));
alter policy leads_read on public.leads
  using ((select internal.is_admin()) or (assigned_agent_id = (select auth.uid()) and (select internal.app_role()) = 'agent'));
alter policy leads_update on public.leads
  using ((select internal.is_admin()) or (assigned_agent_id = (select auth.uid()) and (select internal.app_role()) = 'agent'))
  with check ((select internal.is_admin()) or (assigned_agent_id = (select auth.uid()) and (select internal.app_role()) = 'agent'));
alter policy leads_delete on public.leads using ((select internal.is_super_admin()));

-- How many contacts carry each tag, kept by the contact writes themselves, so that the list of tags
-- costs the number of tags rather than a pass over every contact. Contacts are visible to staff as a
-- whole, and so is this table.
create table internal.contact_tag_counts (
  tag      text primary key,
  contacts integer not null check (contacts >= 0)
);
alter table internal.contact_tag_counts enable row level security;
grant select on internal.contact_tag_counts to authenticated;
create policy contact_tag_counts_read on internal.contact_tag_counts for select to authenticated
  using ((select internal.is_staff()));

-- Adds `delta` per use of each tag in `rows_tags` (one array per row).
create function internal.count_contact_tags(p_tags text[], p_delta integer) returns void
language sql security definer set search_path = public, pg_temp
as $$
  insert into internal.contact_tag_counts as c (tag, contacts)
  select t, count(*) * p_delta from unnest(p_tags) t group by t
  on conflict (tag) do update set contacts = c.contacts + excluded.contacts;
$$;
revoke all on function internal.count_contact_tags(text[], integer) from public;

create function internal.contacts_count_tags() returns trigger
language plpgsql security definer set search_path = public, pg_temp
as $$
declare
  v_added text[];
  v_removed text[];
begin
  if tg_op = 'INSERT' then
    select array_agg(t) into v_added from changed_new, unnest(changed_new.tags) t;
  elsif tg_op = 'DELETE' then
    select array_agg(t) into v_removed from changed_old, unnest(changed_old.tags) t;
  else
    select array_agg(t) into v_added
      from changed_new n join changed_old o on o.id = n.id, unnest(n.tags) t where n.tags is distinct from o.tags;
    select array_agg(t) into v_removed
      from changed_new n join changed_old o on o.id = n.id, unnest(o.tags) t where n.tags is distinct from o.tags;
  end if;
  if v_added is not null then
    perform internal.count_contact_tags(v_added, 1);
  end if;
  if v_removed is not null then
    perform internal.count_contact_tags(v_removed, -1);
    delete from internal.contact_tag_counts where contacts = 0;
  end if;
  return null;
end $$;
create trigger contacts_count_tags_inserted after insert on public.contacts
  referencing new table as changed_new for each statement execute function internal.contacts_count_tags();
create trigger contacts_count_tags_updated after update on public.contacts
  referencing new table as changed_new old table as changed_old for each statement execute function internal.contacts_count_tags();
create trigger contacts_count_tags_deleted after delete on public.contacts
  referencing old table as changed_old for each statement execute function internal.contacts_count_tags();

insert into internal.contact_tag_counts (tag, contacts)
select t, count(*) from public.contacts, unnest(tags) t group by t;

-- The tags of the contacts the caller can see, once each, in character-code order.
create or replace function public.contact_tags() returns text[]
language sql stable security invoker
as $$
  select coalesce(array_agg(tag order by tag collate "C"), '{}') from internal.contact_tag_counts where contacts > 0
$$;
