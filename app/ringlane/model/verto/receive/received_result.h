#pragma once

#include "ringlane/model/telnyx_socket_error.h"
#include "ringlane/model/verto/receive/state_params.h"

#include <optional>

namespace zelmo::ringlane {

// The "result" of a reply: the gateway state sits under "result"."params".
struct ResultParams {
    std::optional<StateParams> params;
};

// A result or error reply to one of the client's requests. Its id must be a text (the client's
// UUID) or absent.
struct ReceivedResult {
    std::optional<QString> jsonrpc;
    std::optional<QString> id;
    std::optional<ResultParams> resultParams;
    std::optional<TelnyxSocketError> error;

    static ReceivedResult fromJson(const Json& json);
    Json toJson() const;
    QString toString() const;
};

}  // namespace zelmo::ringlane
