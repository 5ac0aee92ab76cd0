#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo {

// A telephony login token minted by the backend, with the caller ID that goes with it.
struct WebrtcCredentials {
    QString token;
    qint64 expiresIn = 600;  // seconds, 0..86400
    QString callerIdName;
    std::optional<QString> callerIdNumber;
    bool canReceiveInbound = false;

    // Throws RowTypeError for a reply that is not an object, lacks the token or has a mistyped key.
    static WebrtcCredentials fromReply(const Json& reply);
    bool operator==(const WebrtcCredentials&) const = default;
};

}  // namespace zelmo
