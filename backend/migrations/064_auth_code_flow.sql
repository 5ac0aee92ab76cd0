-- Links back to the application (sign-in and recovery e-mails) carry a one-time code that only the
-- program that asked for the link can trade for a session: the request leaves the challenge of a
-- verifier that never leaves that program, and the code is good once, for five minutes.
create table auth.flow_state (
  auth_code_hash        text primary key,  -- SHA-256 of the code; the code itself is never kept
  user_id               uuid not null references auth.users (id) on delete cascade,
  code_challenge        text not null check (code_challenge <> ''),
  code_challenge_method text not null check (code_challenge_method in ('s256', 'plain')),
  authentication_method text not null default 'magiclink',
  created_at            timestamptz not null default now()
);
grant select, insert, update, delete on auth.flow_state to service_role;

-- Opens a flow for a link about to be sent and gives the code the link carries.
create function auth.create_flow_state(p_user_id uuid, p_code_challenge text, p_code_challenge_method text,
                                       p_authentication_method text default 'magiclink')
returns text
language plpgsql volatile set search_path = public, pg_temp
as $$
declare
  v_code text := encode(gen_random_bytes(32), 'hex');
begin
  delete from auth.flow_state where created_at < now() - interval '1 day';
  insert into auth.flow_state (auth_code_hash, user_id, code_challenge, code_challenge_method, authentication_method)
  values (encode(digest(v_code, 'sha256'), 'hex'), p_user_id, p_code_challenge, lower(p_code_challenge_method),
          p_authentication_method);
  return v_code;
end
$$;
revoke all on function auth.create_flow_state(uuid, text, text, text) from public;
grant execute on function auth.create_flow_state(uuid, text, text, text) to service_role;
