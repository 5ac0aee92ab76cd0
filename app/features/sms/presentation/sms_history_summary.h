#pragma once

#include "features/sms/domain/sms_message.h"

#include <optional>
#include <vector>

namespace zelmo {

class StatCardRow;

// The SMS history's tiles: counts over the listed messages (so they follow the filter and the
// search) and the total cost of every message the user may read.
struct SmsHistorySummary {
    qint64 messages = 0;
    qint64 segments = 0;
    qint64 delivered = 0;
    qint64 failed = 0;

    static SmsHistorySummary of(const std::vector<SmsMessage>& listed);

    // "Messages", "Delivered", "Failed" and "SMS cost used"; the cost reads "--" while unknown.
    StatCardRow* tiles(const std::optional<double>& cost) const;
};

}  // namespace zelmo
