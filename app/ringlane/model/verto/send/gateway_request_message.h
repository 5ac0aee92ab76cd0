#pragma once

#include "ringlane/model/verto/send/verto_request.h"

namespace zelmo::ringlane {

// "telnyx_rtc.gatewayState": asks for the gateway's registration state.
class GatewayRequestMessage final : public VertoRequest {
protected:
    QString method() const override { return QStringLiteral("telnyx_rtc.gatewayState"); }
    Json params() const override { return Json::object(); }
};

}  // namespace zelmo::ringlane
