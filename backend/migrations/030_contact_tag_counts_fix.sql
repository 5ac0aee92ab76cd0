-- Removing tags lowers their counts with an update: an insert of the negative difference (resolved on
-- conflict) would be refused by the count's check before the conflict is even looked at.
create or replace function internal.count_contact_tags(p_tags text[], p_delta integer) returns void
language plpgsql security definer set search_path = public, pg_temp
as $$
begin
  if p_delta > 0 then
    insert into internal.contact_tag_counts as c (tag, contacts)
    select t, count(*) * p_delta from unnest(p_tags) t group by t
    on conflict (tag) do update set contacts = c.contacts + excluded.contacts;
  else
    update internal.contact_tag_counts c set contacts = greatest(c.contacts + x.uses * p_delta, 0)
      from (select t, count(*)::integer as uses from unnest(p_tags) t group by t) x
     where c.tag = x.t;
  end if;
end $$;
