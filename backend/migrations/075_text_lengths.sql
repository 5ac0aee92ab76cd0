-- Free text the app writes has a length fitting its use, here as in the forms (the app's field limits
-- hold the same numbers): a name of thousands of characters pushed the controls of every screen that
-- shows it out of the window. The constraints are NOT VALID: rows already longer stay readable, and
-- every new write (an insert, or an update of such a row) must fit. Each is named
-- <table>_<column>_length, so a refusal says which field and why.
do $$
declare
  c record;
begin
  for c in
    select * from (values
      -- people and companies
      ('profiles', 'full_name', 120),
      ('profiles', 'email', 254),
      ('profiles', 'address', 200),
      -- A lead import takes a contact's name, e-mail and company up to 500 characters and says so for
      -- a longer one; the contact form asks for less.
      ('contacts', 'full_name', 500),
      ('contacts', 'company', 500),
      ('contacts', 'email', 500),
      ('contacts', 'street', 200),
      ('contacts', 'city', 200),
      ('contacts', 'state', 200),
      ('contacts', 'country', 200),
      ('contacts', 'zip', 20),
      ('contacts', 'source', 60),
      ('dnc_list', 'reason', 500),
      -- calls
      ('call_logs', 'notes', 2000),
      ('call_logs', 'disposition', 60),
      ('call_dispositions', 'label', 60),
      ('callbacks', 'notes', 2000),
      -- bookings
      ('bookings', 'name', 120),
      ('bookings', 'lt_type', 60),
      ('bookings', 'country', 200),
      ('bookings', 'civil_status', 60),
      ('bookings', 'number_note', 200),
      ('bookings', 'email', 254),
      ('bookings', 'leads_source', 60),
      ('bookings', 'dialer', 60),
      ('bookings', 'remarks', 2000),
      ('bookings', 'rejection_reason', 500),
      ('bookings', 'return_note', 500),
      ('booking_status_history', 'note', 500),
      ('booking_categories', 'name', 100),
      -- leads
      ('lead_batches', 'name', 100),
      ('leads', 'notes', 2000),
      -- messaging
      ('sms_templates', 'name', 100),
      ('sms_templates', 'body', 1530),
      ('email_templates', 'subject', 200),
      ('email_templates', 'body_html', 100000),
      ('smtp_settings', 'host', 253),
      ('smtp_settings', 'username', 254),
      ('smtp_settings', 'from_name', 120),
      ('smtp_settings', 'from_email', 254),
      ('smtp_settings', 'reply_to', 254),
      -- the client sheet
      ('zelmo_column_defs', 'label', 60),
      ('zelmo_clients', 'note_a', 500),
      ('zelmo_clients', 'note_b', 500),
      ('zelmo_clients', 'date_booked', 500),
      ('zelmo_clients', 'site', 500),
      ('zelmo_clients', 'tour_date', 500),
      ('zelmo_clients', 'tour_time', 500),
      ('zelmo_clients', 'last_name', 500),
      ('zelmo_clients', 'first_name', 500),
      ('zelmo_clients', 'spouse_cohab', 500),
      ('zelmo_clients', 'tf', 500),
      ('zelmo_clients', 'sex', 500),
      ('zelmo_clients', 'age', 500),
      ('zelmo_clients', 'score', 500),
      ('zelmo_clients', 'job', 500),
      ('zelmo_clients', 'credit', 500),
      ('zelmo_clients', 'income', 500),
      ('zelmo_clients', 'marital', 500),
      ('zelmo_clients', 'zip', 500),
      ('zelmo_clients', 'email', 500),
      ('zelmo_clients', 'closer', 500),
      ('zelmo_clients', 'verifier', 500),
      ('zelmo_clients', 'status', 500),
      -- routing and the telephony account
      ('phone_numbers', 'caller_id_name', 60),
      ('phone_numbers', 'voicemail_greeting', 500),
      ('phone_numbers', 'whisper_message', 500),
      ('ring_groups', 'name', 100),
      ('holidays', 'name', 100),
      ('telnyx_settings', 'connection_id', 100),
      ('telnyx_settings', 'messaging_profile_id', 100),
      ('telnyx_settings', 'outbound_voice_profile_id', 100),
      ('telnyx_settings', 'dlc_brand_id', 100),
      ('telnyx_settings', 'dlc_campaign_id', 100),
      -- membership
      ('subscription_plans', 'name', 100),
      ('subscription_plans', 'description', 2000),
      ('bill_payment_submissions', 'reference_number', 100),
      ('bill_payment_submissions', 'note', 500),
      ('payment_settings', 'display_name', 100),
      ('payment_settings', 'account_name', 120),
      ('payment_settings', 'account_number', 100),
      ('payment_settings', 'instructions', 2000)
    ) as t(table_name, column_name, characters)
  loop
    execute format('alter table public.%I add constraint %I check (char_length(%I) <= %s) not valid',
                   c.table_name, c.table_name || '_' || c.column_name || '_length', c.column_name, c.characters);
  end loop;
end $$;

-- The recovery address of a payroll passcode is an e-mail address like any other.
alter table internal.payroll_passcodes
  add constraint payroll_passcodes_recovery_email_length check (char_length(recovery_email) <= 254) not valid;

-- An extension is what a caller keys in on a phone: two to six digits.
alter table public.profiles
  add constraint profiles_extension_digits check (extension ~ '^[0-9]{2,6}$') not valid;
