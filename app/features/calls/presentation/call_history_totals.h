#pragma once

#include "features/calls/domain/call_log.h"

#include <QtGlobal>

#include <vector>

namespace zelmo {

// The call history's four figures, over the rows loaded (so they stop growing at the list's limit).
struct CallHistoryTotals {
    qint64 total = 0;
    qint64 inbound = 0;
    qint64 outbound = 0;  // every call that is not inbound
    qint64 talkSeconds = 0;  // a missing talk time adds nothing

    static CallHistoryTotals of(const std::vector<CallLog>& calls);

    bool operator==(const CallHistoryTotals&) const = default;
};

}  // namespace zelmo
