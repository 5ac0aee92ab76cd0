#pragma once

#include "messaging/outgoing_sms.h"

#include <base/json.h>

#include <QDateTime>

namespace zelmo::gateway {

// The body of a "send-sms" call, checked: {"to" (E.164), "body" (not blank, at most 10 segments),
// "from_number" (optional; empty counts as absent), "media_urls" (optional web addresses),
// "scheduled_for" (optional ISO 8601 time)}. A time up to a minute ahead sends now.
class SmsSendRequest {
public:
    static constexpr qint64 kScheduleSlackSeconds = 60;

    SmsSendRequest() = delete;

    // Throws FunctionFailure (400) with a text fit to show for each malformed member.
    static OutgoingSms parse(const Json& body, const QString& userId, const QDateTime& now);
};

}  // namespace zelmo::gateway
