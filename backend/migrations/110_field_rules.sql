-- Rules about typed text that the forms and the gateway apply, held by the tables too, through the
-- zelmo_rules module (backend/postgres/rules compiles the very sources the application and the
-- gateway use), so that a row meets the same rule whichever path writes it:
--  * an outgoing text message takes at most 10 SMS segments, counted as carriers bill them (GSM 7-bit,
--    or UCS-2 as soon as one character is outside that alphabet), and holds no template placeholder
--    (anything between "{{" and "}}"); checked when it is written or its body changes, so that a
--    scheduled message edited through REST is refused as the composer and send-sms refuse it;
--  * an extension is 2 to 6 digits.
-- The refusals carry a hint naming the rule; the client words them by that hint.

create function internal.sms_fits(body text) returns boolean
language c immutable strict parallel safe
as 'zelmo_rules', 'zelmo_sms_fits';
create function internal.holds_placeholder(body text) returns boolean
language c immutable strict parallel safe
as 'zelmo_rules', 'zelmo_holds_placeholder';
create function internal.is_extension(typed text) returns boolean
language c immutable strict parallel safe
as 'zelmo_rules', 'zelmo_is_extension';
grant execute on function internal.sms_fits(text), internal.holds_placeholder(text), internal.is_extension(text)
  to authenticated, service_role;

create function internal.refuse_unsendable_sms() returns trigger
language plpgsql
as $$
begin
  if new.direction <> 'outbound'
     or (tg_op = 'UPDATE' and new.body is not distinct from old.body and new.direction is not distinct from old.direction) then
    return new;
  end if;
  if not internal.sms_fits(new.body) then
    raise exception 'The message is longer than 10 SMS segments.'
      using errcode = 'check_violation', hint = 'sms_too_long';
  end if;
  if internal.holds_placeholder(new.body) then
    raise exception 'The message still holds a placeholder: fill in or remove it before sending.'
      using errcode = 'check_violation', hint = 'sms_placeholder';
  end if;
  return new;
end $$;
create trigger sms_logs_refuse_unsendable before insert or update of body, direction on public.sms_logs
  for each row execute function internal.refuse_unsendable_sms();

alter table public.profiles drop constraint profiles_extension_digits;
alter table public.profiles
  add constraint profiles_extension_digits check (internal.is_extension(extension)) not valid;
