/*
 * Declares the call params with every field optional, so that a key absent from a request can be
 * told from one sent with an empty text.
 */
#pragma once

#include "ringlane/model/verto/receive/variables.h"

#include <QString>

#include <optional>

namespace zelmo::ringlane {

// The call carried by invite, attach, media and answer requests.
struct IncomingInviteParams {
    // Nothing here enforces presence, so check each field before dereferencing it.
    std::optional<QString> callID;
    std::optional<Variables> variables;
    std::optional<QString> sdp;
    std::optional<QString> callerIdName;
    std::optional<QString> callerIdNumber;
    std::optional<QString> calleeIdName;
    std::optional<QString> calleeIdNumber;
    std::optional<QString> telnyxSessionId;
    std::optional<QString> telnyxLegId;
    std::optional<QString> displayDirection;
    std::optional<QString> telnyxCallControlId;

    static IncomingInviteParams fromJson(const Json& json);
    Json toJson() const;
};

}  // namespace zelmo::ringlane
