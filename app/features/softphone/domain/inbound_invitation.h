#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo {

// The backend's answer to a ringing invite: its call-log row and the caller it matched.
struct InboundInvitation {
    QString callLogId;
    QString fromNumber;
    std::optional<QString> contactId;
    std::optional<QString> contactName;

    // `sentFromNumber` stands in for a reply without "from_number". Throws RowTypeError for a reply
    // that is not an object, lacks the call-log id or has a mistyped key.
    static InboundInvitation fromReply(const Json& reply, const QString& sentFromNumber);
    bool operator==(const InboundInvitation&) const = default;
};

}  // namespace zelmo
