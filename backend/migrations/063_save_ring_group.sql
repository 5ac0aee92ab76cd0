-- Saves a ring group together with its members in one transaction: a failure anywhere leaves the
-- group and its members as they were, so a group is never left half saved or empty.
--
-- The caller picks a new group's id (p_create true): a save sent again after its answer was lost
-- updates the group it made instead of making a second one of the same name. An edit (p_create
-- false) of a group that no longer exists fails. p_members is the members in ring order,
-- [{"user_id", "priority"}]; users not listed leave the group, the others keep their member row.
-- Runs with the caller's rights, so the ring group rules decide who may write.
create function public.save_ring_group(p_id uuid, p_create boolean, p_name text, p_strategy text,
                                       p_ring_timeout integer, p_is_active boolean, p_members jsonb)
returns uuid
language plpgsql security invoker set search_path = public, pg_temp
as $$
declare
  v_members jsonb := coalesce(p_members, '[]'::jsonb);
begin
  if not internal.is_super_admin() then
    raise exception 'Only super admins can manage ring groups.' using errcode = '42501';
  end if;
  if p_id is null or p_create is null then
    raise exception 'A ring group save needs its id and whether it creates the group.' using errcode = '22023';
  end if;
  if jsonb_typeof(v_members) <> 'array' then
    raise exception 'The members must be a list.' using errcode = '22023';
  end if;
  if p_create then
    insert into public.ring_groups (id, name, strategy, ring_timeout, is_active)
    values (p_id, btrim(p_name), p_strategy, p_ring_timeout, p_is_active)
    on conflict (id) do update
      set name = excluded.name, strategy = excluded.strategy, ring_timeout = excluded.ring_timeout,
          is_active = excluded.is_active;
  else
    update public.ring_groups
       set name = btrim(p_name), strategy = p_strategy, ring_timeout = p_ring_timeout, is_active = p_is_active
     where id = p_id;
    if not found then
      raise exception 'That record no longer exists.' using errcode = 'P0002';
    end if;
  end if;

  delete from public.ring_group_members m
   where m.ring_group_id = p_id
     and not exists (select from jsonb_array_elements(v_members) e where (e ->> 'user_id')::uuid = m.user_id);
  insert into public.ring_group_members (ring_group_id, user_id, priority)
  select p_id, (e ->> 'user_id')::uuid, (e ->> 'priority')::integer
    from jsonb_array_elements(v_members) e
  on conflict on constraint ring_group_members_ring_group_id_user_id_key do update set priority = excluded.priority;
  return p_id;
end $$;
revoke all on function public.save_ring_group(uuid, boolean, text, text, integer, boolean, jsonb) from public, anon;
grant execute on function public.save_ring_group(uuid, boolean, text, text, integer, boolean, jsonb) to authenticated;
