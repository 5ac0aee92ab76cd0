#pragma once

#include "base/json.h"

#include <QString>

namespace zelmo::ringlane {

// An error reported to the application: the server's JSON-RPC error or one of the client's own.
struct TelnyxSocketError {
    qint64 code = 0;
    QString message;

    // Reads a JSON-RPC error object; a missing code reads as 0 and a missing message as "".
    static TelnyxSocketError fromJson(const Json& json);
    bool operator==(const TelnyxSocketError&) const = default;
};

}  // namespace zelmo::ringlane
