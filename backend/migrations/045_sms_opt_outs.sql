-- Numbers that answered STOP (or another opt-out word): nothing more is texted to them until they
-- answer START. Anyone may text the company, so the record is kept by number, apart from contacts;
-- the contacts holding the number follow it (their "sms_opted_out" flag). Only the server reads and
-- writes it.
create table internal.sms_opt_outs (
  phone_number text primary key check (phone_number ~ '^\+[1-9][0-9]{6,14}$'),
  keyword      text not null,
  opted_out_at timestamptz not null default now()
);
grant select, insert, update, delete on internal.sms_opt_outs to service_role;
