-- Confirmation e-mail: files attached to a category's template (rows here, bytes in the private
-- bucket "email-attachments"), plain addresses wherever an address is stored, and the outgoing-mail
-- settings as one row that super admins edit through its form columns only.

-- One address as it goes on an envelope: no display name, comment, group or white space.
create function internal.is_plain_address(p_address text) returns boolean
language sql immutable
as $$
  select char_length(p_address) <= 254
     and p_address ~ '^[A-Za-z0-9.!#$%&''*+/=?^_`{|}~-]+@[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)+$'
$$;

-- A JSON array of plain addresses (an empty one included).
create function internal.is_plain_address_list(p_list jsonb) returns boolean
language sql immutable
as $$
  select jsonb_typeof(p_list) = 'array'
     and coalesce((select bool_and(jsonb_typeof(a) = 'string' and internal.is_plain_address(a #>> '{}'))
                     from jsonb_array_elements(case when jsonb_typeof(p_list) = 'array' then p_list end) a), true)
$$;
grant execute on function internal.is_plain_address(text), internal.is_plain_address_list(jsonb) to authenticated, service_role;

alter table public.email_templates
  add constraint email_templates_cc_addresses_check check (internal.is_plain_address_list(cc)),
  add constraint email_templates_bcc_addresses_check check (internal.is_plain_address_list(bcc));

create table public.email_attachments (
  id          uuid primary key default gen_random_uuid(),
  template_id uuid not null constraint email_attachments_template_id_fkey
              references public.email_templates (id) on delete cascade,
  -- The name as picked, which the e-mail carries; the object's name is made from it.
  file_name   text not null check (btrim(file_name) <> '' and char_length(file_name) <= 255 and file_name !~ '[[:cntrl:]]'),
  file_path   text not null constraint email_attachments_file_path_key unique,
  file_size   bigint check (file_size between 0 and 10485760),
  mime_type   text,
  created_by  uuid constraint email_attachments_created_by_fkey references public.profiles (id) on delete set null,
  created_at  timestamptz not null default now(),
  -- Objects live below their template's folder.
  constraint email_attachments_file_path_check check (starts_with(file_path, template_id::text || '/') and file_path !~ '[[:cntrl:]]')
);
create index email_attachments_template_idx on public.email_attachments (template_id, created_at);
create trigger email_attachments_stamp before insert on public.email_attachments
  for each row execute function internal.templates_stamp();

alter table public.email_attachments enable row level security;
grant select, insert, delete on public.email_attachments to authenticated;
create policy email_attachments_super_admin on public.email_attachments for all to authenticated
  using ((select internal.is_super_admin())) with check ((select internal.is_super_admin()));
select realtime.publish('public.email_attachments');

insert into storage.buckets (id, public, file_size_limit) values ('email-attachments', false, 10485760);
insert into storage.bucket_rules (bucket_id, operation, roles, scope) values
  ('email-attachments', 'read', '{super_admin}', 'any'),
  ('email-attachments', 'write', '{super_admin}', 'any'),
  ('email-attachments', 'delete', '{super_admin}', 'any');

-- The settings row: made once (by the migration that created the table), never a second.
create unique index smtp_settings_one_row_idx on public.smtp_settings ((true));
alter table public.smtp_settings
  add constraint smtp_settings_encryption_check check (encryption in ('tls', 'ssl', 'none')),
  add constraint smtp_settings_from_email_check check (from_email = '' or internal.is_plain_address(from_email)),
  add constraint smtp_settings_reply_to_check check (reply_to is null or internal.is_plain_address(reply_to));

-- The form sends who saved it; the saver is the caller, whatever the request says.
create function internal.smtp_settings_stamp() returns trigger
language plpgsql
as $$
begin
  if internal.is_request_role() then
    new.updated_by := auth.uid();
  end if;
  return new;
end $$;
create trigger smtp_settings_stamp before update on public.smtp_settings
  for each row execute function internal.smtp_settings_stamp();
