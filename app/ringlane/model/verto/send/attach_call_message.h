#pragma once

#include "ringlane/model/verto/send/verto_request.h"

namespace zelmo::ringlane {

// "telnyx_rtc.attachCalls": the one request whose envelope keys come in another order.
class AttachCallMessage final : public VertoRequest {
public:
    Json toJson() const override;

protected:
    QString method() const override { return QStringLiteral("telnyx_rtc.attachCalls"); }
    Json params() const override;
};

}  // namespace zelmo::ringlane
