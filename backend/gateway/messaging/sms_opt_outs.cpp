/*
 * Recognises opt-out and opt-in keywords in a text and records the choice in two places: the
 * opt-out table and the flag on contacts holding the number. Both writes use the caller's
 * transaction, which the caller has to commit.
 */
#include "messaging/sms_opt_outs.h"

#include <QStringList>

namespace zelmo::gateway {

void SmsOptOuts::apply(Transaction& tx, const QString& number, const QString& body) {
    static const QStringList stop{QStringLiteral("STOP"),   QStringLiteral("STOPALL"), QStringLiteral("UNSUBSCRIBE"),
                                  QStringLiteral("CANCEL"), QStringLiteral("END"),     QStringLiteral("QUIT")};
    static const QStringList start{QStringLiteral("START"), QStringLiteral("UNSTOP")};
    // The whole text must match: " stop " becomes "STOP" and opts out, while "please stop" changes
    // nothing.
    const QString keyword = body.trimmed().toUpper();
    const bool optOut = stop.contains(keyword);
    if (!optOut && !start.contains(keyword)) {
        return;
    }
    SqlParams params;
    const QString n = params.add(number);
    if (optOut) {
        const QString word = params.add(keyword);
        tx.exec(QStringLiteral("insert into internal.sms_opt_outs (phone_number, keyword) values (%1, %2) "
                               "on conflict (phone_number) do update set keyword = excluded.keyword, opted_out_at = now()")
                    .arg(n, word),
                params);
    } else {
        tx.exec(QStringLiteral("delete from internal.sms_opt_outs where phone_number = %1").arg(n), params);
    }
    // SmsRecipientBlocks refuses a number if either the table or a contact's flag says so, so an
    // opt-in that only deleted the row would leave a flagged contact blocked. Contacts already at
    // the wanted value are not rewritten.
    SqlParams flag;
    const QString holder = flag.add(number);
    const QString value = flag.add(QString::fromLatin1(optOut ? "t" : "f"));
    tx.exec(QStringLiteral("update public.contacts set sms_opted_out = %2::boolean "
                           "where %1 in (phone_primary_e164, phone_mobile_e164, phone_alt_e164) and sms_opted_out <> %2::boolean")
                .arg(holder, value),
            flag);
}

}  // namespace zelmo::gateway
