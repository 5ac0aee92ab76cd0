#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo {

// The backend's answer to a call about to be placed: its call-log row, the caller ID it allows and the
// contact it matched.
struct OutboundIntent {
    std::optional<QString> callLogId;
    QString fromNumber;
    std::optional<QString> contactName;

    // Throws RowTypeError for a reply that is not an object or has a mistyped key.
    static OutboundIntent fromReply(const Json& reply);
    bool operator==(const OutboundIntent&) const = default;
};

}  // namespace zelmo
