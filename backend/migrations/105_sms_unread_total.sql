-- How many messages wait unread in the conversations the caller reads, summed here: a read of the
-- conversations themselves stops at the row cap. Capped to what a 32-bit count holds.
create function public.sms_unread_total() returns integer
language sql stable security invoker
as $$ select least(coalesce(sum(unread_count), 0), 2147483647)::integer from public.sms_threads $$;
revoke all on function public.sms_unread_total() from public;
grant execute on function public.sms_unread_total() to authenticated;
