-- Lists read newest first ask for "desc nulls last". A plain descending index keeps nulls first and
-- cannot serve that order, so each read of the lead list sorted every lead the caller can see.
create index leads_created_list_idx on public.leads (created_at desc nulls last);
create index leads_agent_created_list_idx on public.leads (assigned_agent_id, created_at desc nulls last);
drop index public.leads_created_idx;
drop index public.leads_agent_created_idx;
create index lead_batches_created_list_idx on public.lead_batches (created_at desc nulls last);
drop index public.lead_batches_created_idx;

-- Read rules that asked who the caller is (or what role they have) once per row now ask once per
-- query: the caller's id and role as sub-selects, the own-call test as a correlated lookup rather
-- than a security definer call per row. A caller's own calls are visible to them under the
-- call-log rule, so the lookup sees the same rows the function did.
alter policy recordings_read on public.recordings
  using ((select internal.is_super_admin())
         or exists (select 1 from public.call_logs c where c.id = call_log_id and c.user_id = (select auth.uid())));
alter policy conversation_ai_analysis_read on public.conversation_ai_analysis
  using ((select internal.is_super_admin())
         or exists (select 1 from public.call_logs c where c.id = call_id and c.user_id = (select auth.uid())));
alter policy conversation_ai_analysis_review on public.conversation_ai_analysis
  using ((select internal.is_super_admin())
         or exists (select 1 from public.call_logs c where c.id = call_id and c.user_id = (select auth.uid())))
  with check ((select internal.is_super_admin())
         or exists (select 1 from public.call_logs c where c.id = call_id and c.user_id = (select auth.uid())));

alter policy voicemails_read on public.voicemails
  using ((select internal.is_admin()) or (assigned_to = (select auth.uid()) and (select internal.app_role()) is not null));
alter policy voicemails_update on public.voicemails
  using ((select internal.is_admin()) or (assigned_to = (select auth.uid()) and (select internal.app_role()) is not null))
  with check ((select internal.is_admin()) or (assigned_to = (select auth.uid()) and (select internal.app_role()) is not null));
alter policy voicemail_events_read on public.voicemail_events using ((select internal.is_super_admin()));

alter policy bookings_read on public.bookings using (agent_id = (select auth.uid()) or (select internal.is_admin()));
alter policy bookings_write on public.bookings
  using (agent_id = (select auth.uid()) or (select internal.is_admin()))
  with check (agent_id = (select auth.uid()) or (select internal.is_admin()));
alter policy callbacks_read on public.callbacks using (user_id = (select auth.uid()) or (select internal.is_admin()));
alter policy callbacks_complete on public.callbacks
  using (user_id = (select auth.uid()) or (select internal.is_admin()))
  with check (user_id = (select auth.uid()) or (select internal.is_admin()));
alter policy sms_threads_read on public.sms_threads using (assigned_to = (select auth.uid()) or (select internal.is_admin()));
alter policy sms_threads_write on public.sms_threads
  using (assigned_to = (select auth.uid()) or (select internal.is_admin()))
  with check (assigned_to = (select auth.uid()) or (select internal.is_admin()));
alter policy phone_numbers_read on public.phone_numbers
  using ((select internal.is_admin()) or assigned_user_id = (select auth.uid()) or id = (select internal.assigned_number_id()));
alter policy audit_logs_read on public.audit_logs using ((select internal.is_super_admin()));

-- The call history's number search matches case-insensitive regular expressions (the typed text
-- quoted to match literally). As with the pattern operators, row security kept them behind the
-- policy's condition, so the trigram indexes on the numbers were never used and every search read
-- the whole log. A regular expression fails only on a malformed or oversized pattern, never because
-- of the value it is matched against, so evaluating it early reveals nothing about hidden rows.
alter function pg_catalog.texticregexeq(text, text) leakproof;
alter function pg_catalog.textregexeq(text, text) leakproof;
