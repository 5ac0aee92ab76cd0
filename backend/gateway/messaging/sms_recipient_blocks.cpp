/*
 * Decides in a single query whether a number may be texted now or at a given time, and returns the
 * first reason against it. SmsStore asks when a message is stored and again when a scheduled one
 * falls due, since opt-outs, spend and settings may have changed in between.
 */
#include "messaging/sms_recipient_blocks.h"

namespace zelmo::gateway {

std::optional<QString> SmsRecipientBlocks::reason(Transaction& tx, const QString& number,
                                                  const std::optional<QDateTime>& at) {
    SqlParams params;
    const QString n = params.add(number);
    // A null time makes the query fall back to now(), which PostgreSQL fixes at the start of the
    // transaction.
    const QString when =
        params.add(at ? std::optional<QByteArray>(at->toUTC().toString(Qt::ISODateWithMs).toUtf8()) : std::nullopt);
    // The zone is read in a subquery that only yields known zone names, so the wall-clock conversion
    // never meets an unknown one. Of several contacts holding the number, the latest changed counts.
    const PgResult row = tx.exec(
        QStringLiteral(
            "with settings as (select spend_limit, quiet_hours_enabled from public.telnyx_settings limit 1), "
            "     month as (select date_trunc('month', now() at time zone 'UTC') at time zone 'UTC' as start), "
            "     sending as (select coalesce(%2::timestamptz, now()) as at), "
            "     zone as (select c.timezone from public.contacts c "
            "               where %1 in (c.phone_primary_e164, c.phone_mobile_e164, c.phone_alt_e164) "
            "                 and internal.is_time_zone(c.timezone) "
            "               order by c.updated_at desc, c.id limit 1) "
            "select exists (select 1 from internal.sms_opt_outs where phone_number = %1) "
            "    or exists (select 1 from public.contacts c where c.sms_opted_out "
            "                and %1 in (c.phone_primary_e164, c.phone_mobile_e164, c.phone_alt_e164)), "
            "       exists (select 1 from public.dnc_list where phone_number = %1) "
            "    or exists (select 1 from public.contacts c where c.is_dnc "
            "                and %1 in (c.phone_primary_e164, c.phone_mobile_e164, c.phone_alt_e164)), "
            "       coalesce((select s.spend_limit is not null "
            "                    and (select coalesce(sum(l.cost), 0) from public.sms_logs l, month "
            "                          where l.created_at >= month.start) "
            "                      + (select coalesce(sum(c.cost), 0) from public.call_logs c, month "
            "                          where c.started_at >= month.start) >= s.spend_limit "
            "                   from settings s), false), "
            "       coalesce((select s.quiet_hours_enabled "
            "                    and not ((sending.at at time zone z.timezone)::time >= time '08:00' "
            "                             and (sending.at at time zone z.timezone)::time < time '21:00') "
            "                   from settings s, zone z, sending), false)")
            .arg(n, when),
        params);
    // Several flags may be set at once; the order of these checks picks the one reported, with the
    // recipient's own opt-out first.
    if (row.boolean(0, 0)) {
        return kOptedOut;
    }
    if (row.boolean(0, 1)) {
        return kDoNotCall;
    }
    if (row.boolean(0, 2)) {
        return kSpendLimit;
    }
    if (row.boolean(0, 3)) {
        return kQuietHours;
    }
    return std::nullopt;
}

}  // namespace zelmo::gateway
