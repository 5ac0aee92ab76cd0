-- A number or an e-mail address is checked on the table for every write made for a request, also
-- when a procedure running with its owner's rights makes it: "create_private_member_lead" stored
-- "212555O1O1abc" because the check looked at the current user, which such a procedure changes. The
-- request's role (the role the gateway switched the transaction to) stays the same inside those
-- procedures, so it tells a request's write from the database's own (migrations, the demo seed).
-- The numbers of the company's lines and of staff profiles are checked like the contacts' numbers.

create function internal.acts_for_request() returns boolean
language sql stable
as $$ select current_setting('role', true) in ('anon', 'authenticated', 'service_role') $$;
grant execute on function internal.acts_for_request() to anon, authenticated, service_role;

create or replace function internal.refuse_undialable_numbers() returns trigger
language plpgsql
as $$
declare
  v_new jsonb;
  v_old jsonb;
  v_column text;
  v_number text;
begin
  if not internal.acts_for_request() then
    return new;
  end if;
  v_new := to_jsonb(new);
  v_old := case when tg_op = 'UPDATE' then to_jsonb(old) end;
  foreach v_column in array tg_argv loop
    v_number := v_new ->> v_column;
    if coalesce(btrim(v_number), '') <> '' and v_number is distinct from v_old ->> v_column
       and internal.phone_e164(v_number) is null then
      raise exception 'Not a dialable number'
        using errcode = 'check_violation', column = v_column, detail = v_column,
              hint = 'Enter a number that is valid for its country: a US number, or "+" and the country code.';
    end if;
  end loop;
  return new;
end $$;

drop trigger phone_numbers_refuse_undialable on public.phone_numbers;
create trigger phone_numbers_refuse_undialable before insert or update of phone_number, forward_number
  on public.phone_numbers
  for each row execute function internal.refuse_undialable_numbers('phone_number', 'forward_number');
create trigger profiles_refuse_undialable before insert or update of contact_number on public.profiles
  for each row execute function internal.refuse_undialable_numbers('contact_number');

-- An e-mail address as the application's forms check it: something, "@", something with a dot, and no
-- spaces. Blank is no address.
create function internal.is_email_shape(p_address text) returns boolean
language sql immutable parallel safe
as $$ select p_address ~ '^[^@[:space:]]+@[^@[:space:]]+\.[^@[:space:]]+$' $$;
grant execute on function internal.is_email_shape(text) to anon, authenticated, service_role;

-- Refuses a contact's e-mail that is not blank and no address, on insert or when it changes; rows
-- stored before keep theirs.
create function internal.refuse_malformed_contact_email() returns trigger
language plpgsql
as $$
begin
  if internal.acts_for_request() and coalesce(btrim(new.email), '') <> ''
     and (tg_op = 'INSERT' or new.email is distinct from old.email)
     and not internal.is_email_shape(btrim(new.email)) then
    raise exception 'Enter a valid email address'
      using errcode = 'check_violation', column = 'email', detail = 'email', hint = 'invalid';
  end if;
  return new;
end $$;
create trigger contacts_refuse_malformed_email before insert or update of email on public.contacts
  for each row execute function internal.refuse_malformed_contact_email();
