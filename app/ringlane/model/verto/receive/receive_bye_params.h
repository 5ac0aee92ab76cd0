#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo::ringlane {

// Why the remote side ended a call. The cause is derived from the cause code; a "cause" text in
// the frame is not read.
struct ReceiveByeParams {
    std::optional<QString> callID;
    std::optional<QString> sipCallId;
    std::optional<qint64> sipCode;
    std::optional<qint64> causeCode;
    std::optional<QString> cause;  // set only on byes the client makes up itself
    std::optional<QString> sipReason;

    QString derivedCause() const;
    static QString causeForCode(std::optional<qint64> causeCode);

    static ReceiveByeParams fromJson(const Json& json);
    Json toJson() const;
};

}  // namespace zelmo::ringlane
