-- The sign-in link codes are drawn and hashed with pgcrypto, which lives in its own schema: the
-- function that opens a flow looks there, and the server that calls it may use those two functions.
alter function auth.create_flow_state(uuid, text, text, text) set search_path = public, crypto, pg_temp;
grant execute on function crypto.gen_random_bytes(integer), crypto.digest(text, text) to service_role;
