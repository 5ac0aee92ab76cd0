#pragma once

#include "db/transaction.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo::gateway {

// Whether a number may be texted: not when it answered STOP (or a contact holding it is marked
// opted out), nor when it is on the Do Not Call list (or a contact holding it is marked so), nor once
// this month's call and message costs reach the account's spend limit, nor, with quiet hours on,
// outside 08:00-21:00 on the wall clock of the time zone of a contact holding it. A number no contact
// with a known time zone holds has no quiet hours.
class SmsRecipientBlocks {
public:
    static inline const QString kOptedOut = QStringLiteral("Opted out of text messages");
    static inline const QString kDoNotCall = QStringLiteral("On the Do Not Call list");
    static inline const QString kSpendLimit = QStringLiteral("The monthly spend limit has been reached.");
    static inline const QString kQuietHours = QStringLiteral("Outside SMS quiet hours (8am-9pm in the recipient's time zone)");

    SmsRecipientBlocks() = delete;

    // The reason to refuse, fit to show; nothing when the number may be texted. Quiet hours are judged
    // at `at`, when the message is to go out (none: the transaction's time); the spend is this calendar
    // month's (UTC) as it stands.
    static std::optional<QString> reason(Transaction& tx, const QString& number,
                                         const std::optional<QDateTime>& at = std::nullopt);
};

}  // namespace zelmo::gateway
