#pragma once

#include "base/json.h"

#include <QtGlobal>

namespace zelmo {

// The call history's four figures over every call its filters select, as the server counts them.
struct CallHistoryTotals {
    qint64 total = 0;
    qint64 inbound = 0;
    qint64 outbound = 0;  // every call that is not inbound
    qint64 talkSeconds = 0;  // a missing talk time adds nothing

    // Reads the reply of "call_history_summary". Throws RowTypeError for a missing or mistyped figure.
    static CallHistoryTotals fromMap(const Json& row);

    bool operator==(const CallHistoryTotals&) const = default;
};

}  // namespace zelmo
