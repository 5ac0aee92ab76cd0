#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo::ringlane {

// The server's answer to an ICE-restart media update, read from the reply's "result".
struct UpdateMediaResponse {
    QString action;
    QString callID;
    QString sdp;
    std::optional<QString> sessid;
    std::optional<QString> holdState;

    static UpdateMediaResponse fromJson(const Json& json);
    Json toJson() const;
    QString toString() const;
};

}  // namespace zelmo::ringlane
