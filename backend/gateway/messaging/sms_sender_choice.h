#pragma once

#include "db/transaction.h"

#include <QString>

#include <optional>

namespace zelmo::gateway {

// The company number a message goes out from. A staff member may send from an active, SMS-capable
// number that is theirs or nobody's. Asked for none, it is their own number, else the number of the
// latest conversation with the recipient that they may use, else the oldest unassigned one.
class SmsSenderChoice {
public:
    SmsSenderChoice() = delete;

    // `userId` may be empty (nobody's numbers only). Throws FunctionFailure (403) when `requested`
    // is a number the user may not send from; nothing when no number is left to choose.
    static std::optional<QString> choose(Transaction& tx, const QString& userId, const QString& to,
                                         const std::optional<QString>& requested);
};

}  // namespace zelmo::gateway
