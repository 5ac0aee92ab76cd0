#pragma once

#include "features/calls/domain/call_status.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// The call history's optional filters. `from` and `to` bound "started_at", both inclusive. `search`
// matches a substring of either number, every character literally (commas read as blanks). `limit`
// keeps only the newest calls; none reads every call.
struct CallHistoryQuery {
    std::optional<QString> direction = std::nullopt;
    std::optional<CallStatus> status = std::nullopt;
    std::optional<QDateTime> from = std::nullopt;
    std::optional<QDateTime> to = std::nullopt;
    std::optional<QString> search = std::nullopt;
    std::optional<int> limit = std::nullopt;
};

}  // namespace zelmo
