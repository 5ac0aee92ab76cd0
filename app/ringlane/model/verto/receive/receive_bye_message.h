#pragma once

#include "ringlane/model/verto/receive/receive_bye_params.h"

namespace zelmo::ringlane {

// The whole bye request, read a second time for its termination details. Its id must be an
// integer or absent.
struct ReceiveByeMessage {
    std::optional<QString> jsonrpc;
    std::optional<qint64> id;
    std::optional<QString> method;
    std::optional<ReceiveByeParams> params;

    static ReceiveByeMessage fromJson(const Json& json);
};

}  // namespace zelmo::ringlane
