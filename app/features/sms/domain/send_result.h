#pragma once

#include "base/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// What "send-sms" answers: how many messages went out now, were stored for later or were refused,
// and why the refused ones were.
struct SendResult {
    // One reason a recipient was refused, and how many were refused for it.
    struct BlockedReason {
        QString reason;
        qint64 count = 0;
        bool operator==(const BlockedReason&) const = default;
    };

    qint64 sent = 0;
    qint64 blocked = 0;
    qint64 scheduled = 0;
    std::optional<QString> warning;  // shown even when the send succeeded
    std::vector<BlockedReason> blockedReasons;  // in order of first appearance

    // Reads the reply; one that is no object reads as an empty reply. Each "blocked" item of
    // "results" counts towards its "reason" ("blocked" when it gives none); the counts at the top are
    // taken as sent, not recomputed from the items. Throws RowTypeError for a member of the wrong
    // JSON type.
    static SendResult fromMap(const Json& reply);

    // The reason to show for a refused message: the first one given.
    std::optional<QString> firstBlockedReason() const;

    bool operator==(const SendResult&) const = default;
};

}  // namespace zelmo
