#include "messaging/sms_recipient_blocks.h"

namespace zelmo::gateway {

std::optional<QString> SmsRecipientBlocks::reason(Transaction& tx, const QString& number) {
    SqlParams params;
    const QString n = params.add(number);
    const PgResult row = tx.exec(
        QStringLiteral("select exists (select 1 from internal.sms_opt_outs where phone_number = %1) "
                       "    or exists (select 1 from public.contacts c where c.sms_opted_out "
                       "                and %1 in (c.phone_primary_e164, c.phone_mobile_e164, c.phone_alt_e164)), "
                       "       exists (select 1 from public.dnc_list where phone_number = %1) "
                       "    or exists (select 1 from public.contacts c where c.is_dnc "
                       "                and %1 in (c.phone_primary_e164, c.phone_mobile_e164, c.phone_alt_e164))")
            .arg(n),
        params);
    if (row.boolean(0, 0)) {
        return kOptedOut;
    }
    if (row.boolean(0, 1)) {
        return kDoNotCall;
    }
    return std::nullopt;
}

}  // namespace zelmo::gateway
