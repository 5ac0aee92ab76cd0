#pragma once

#include "db/transaction.h"

#include <QString>

namespace zelmo::gateway {

// The keywords by which someone stops or resumes our texts, and the record of who did.
class SmsOptOuts {
public:
    SmsOptOuts() = delete;

    // Applies `body` when it is a keyword (the whole text, any case): STOP, STOPALL, UNSUBSCRIBE,
    // CANCEL, END, QUIT opt `number` out; START, UNSTOP opt it in. Other texts change nothing.
    static void apply(Transaction& tx, const QString& number, const QString& body);
};

}  // namespace zelmo::gateway
