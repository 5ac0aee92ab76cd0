#pragma once

#include "db/transaction.h"

#include <QString>

#include <optional>

namespace zelmo::gateway {

// Whether a number may be texted: not when it answered STOP (or a contact holding it is marked
// opted out), nor when it is on the Do Not Call list (or a contact holding it is marked so).
class SmsRecipientBlocks {
public:
    static inline const QString kOptedOut = QStringLiteral("Opted out of text messages");
    static inline const QString kDoNotCall = QStringLiteral("On the Do Not Call list");

    SmsRecipientBlocks() = delete;

    // The reason to refuse, fit to show; nothing when the number may be texted.
    static std::optional<QString> reason(Transaction& tx, const QString& number);
};

}  // namespace zelmo::gateway
