-- The call history's figures over every call its filters select, not over the rows a page has read:
-- the same filters as the list (the caller's own reading rights included), counted here.
-- p_search is matched as plain text inside either number, in any letter case, whatever characters it
-- holds: its own pattern characters are escaped.
create function public.call_history_summary(p_user_id uuid default null,
                                            p_direction text default null,
                                            p_status text default null,
                                            p_from timestamptz default null,
                                            p_to timestamptz default null,
                                            p_search text default null)
returns json
language sql stable security invoker set search_path = public, pg_temp
as $$
  select json_build_object(
           'total', count(*),
           'inbound', count(*) filter (where c.direction = 'inbound'),
           'outbound', count(*) filter (where c.direction <> 'inbound'),
           'talk_seconds', coalesce(sum(c.talk_time_seconds), 0))
    from public.call_logs c
   where (p_user_id is null or c.user_id = p_user_id)
     and (p_direction is null or c.direction = p_direction)
     and (p_status is null or c.status = p_status)
     and (p_from is null or c.started_at >= p_from)
     and (p_to is null or c.started_at <= p_to)
     and (p_search is null
          or c.from_number ilike ('%' || replace(replace(replace(p_search, '\', '\\'), '%', '\%'), '_', '\_') || '%')
          or c.to_number ilike ('%' || replace(replace(replace(p_search, '\', '\\'), '%', '\%'), '_', '\_') || '%'))
$$;
revoke all on function public.call_history_summary(uuid, text, text, timestamptz, timestamptz, text) from public;
grant execute on function public.call_history_summary(uuid, text, text, timestamptz, timestamptz, text) to authenticated;
