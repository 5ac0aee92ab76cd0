-- A phone number is stored, dialled or texted only when it is a valid number for its country. The
-- database reads numbers with the phone-number library's tables, through the zelmo_phone module
-- (backend/postgres/phone, the very rule the application and the gateway apply), instead of guessing
-- a number from the digits of any text: "212555O1O1abc" was stored as +21255511 and texted.
--  * to_e164 and every reading built on it give null for text that is no valid number, so the E.164
--    columns that triggers derive (contacts, bookings, the client sheet, the do-not-call list, lead
--    imports) hold only numbers that can be dialled;
--  * a request that writes a number that is not blank and not valid, on insert or when it changes the
--    number, is refused with "Not a dialable number" (check_violation; the column in the detail);
--  * rows stored before keep their numbers as typed, and their E.164 forms of invalid numbers are
--    dropped, so that nothing dials or texts them.

create function internal.phone_e164(raw text) returns text
language c immutable strict parallel safe
as 'zelmo_phone', 'zelmo_phone_e164';
grant execute on function internal.phone_e164(text) to authenticated, service_role;

create or replace function internal.to_e164(raw text) returns text
language sql immutable parallel safe
as $$ select internal.phone_e164(raw) $$;

-- Text already in E.164 form is no longer taken as it is: "+1555..." has the shape and is no number.
create or replace function internal.e164_of(raw text) returns text
language sql immutable parallel safe
as $$ select internal.phone_e164(raw) $$;

-- The chunk's e164: the client's reading when it is a valid number, else the server's reading of the
-- phone as typed.
create or replace function internal.lead_row_e164(p_row json) returns text
language sql immutable
as $$
  select case when json_typeof(p_row) = 'object'
              then coalesce(internal.phone_e164(p_row ->> 'phone_e164'), internal.phone_e164(p_row ->> 'phone')) end
$$;

-- Refuses a request's number, in each column named by the trigger's arguments, that is not blank and
-- makes no valid number, when the row is inserted or that number changes. The server's own writes
-- (seeds, procedures, the gateway's functions) choose for themselves: an undialable number they keep
-- is stored with a null E.164 form.
create function internal.refuse_undialable_numbers() returns trigger
language plpgsql
as $$
declare
  v_new jsonb;
  v_old jsonb;
  v_column text;
  v_number text;
begin
  if not internal.is_request_role() then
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

create trigger contacts_refuse_undialable before insert or update of phone_primary, phone_mobile, phone_alt
  on public.contacts
  for each row execute function internal.refuse_undialable_numbers('phone_primary', 'phone_mobile', 'phone_alt');
create trigger bookings_refuse_undialable before insert or update of number on public.bookings
  for each row execute function internal.refuse_undialable_numbers('number');
create trigger zelmo_clients_refuse_undialable before insert or update of primary_number, secondary_number
  on public.zelmo_clients
  for each row execute function internal.refuse_undialable_numbers('primary_number', 'secondary_number');
create trigger phone_numbers_refuse_undialable before insert or update of forward_number on public.phone_numbers
  for each row execute function internal.refuse_undialable_numbers('forward_number');

-- Rows stored before: the numbers stay as typed; each E.164 form becomes the number's reading now,
-- null for text that is no valid number. Only those columns change: no trigger runs (no edit stamp,
-- no sheet history, no change feed; the gateway is not running while migrations are applied). A
-- primary number that now reads as one another contact already holds keeps its old form.
set local session_replication_role = replica;

update public.contacts c
   set phone_primary_e164 = case
         when internal.phone_e164(c.phone_primary) is null then null
         when exists (select 1 from public.contacts o
                       where o.id <> c.id and o.phone_primary_e164 = internal.phone_e164(c.phone_primary))
           then c.phone_primary_e164
         else internal.phone_e164(c.phone_primary) end,
       phone_mobile_e164 = internal.phone_e164(c.phone_mobile),
       phone_alt_e164 = internal.phone_e164(c.phone_alt)
 where c.phone_primary_e164 is distinct from internal.phone_e164(c.phone_primary)
    or c.phone_mobile_e164 is distinct from internal.phone_e164(c.phone_mobile)
    or c.phone_alt_e164 is distinct from internal.phone_e164(c.phone_alt);

update public.bookings
   set number_e164 = internal.phone_e164(number)
 where number_e164 is distinct from internal.phone_e164(number);

update public.zelmo_clients
   set primary_number_e164 = internal.phone_e164(primary_number),
       secondary_number_e164 = internal.phone_e164(secondary_number)
 where primary_number_e164 is distinct from internal.phone_e164(primary_number)
    or secondary_number_e164 is distinct from internal.phone_e164(secondary_number);

reset session_replication_role;
