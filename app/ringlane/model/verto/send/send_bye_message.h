#pragma once

#include "ringlane/model/call_state.h"
#include "ringlane/model/verto/send/verto_request.h"

namespace zelmo::ringlane {

struct SendByeParams {
    QString cause;
    int causeCode = 0;
    QString callId;
    QString sessid;
};

// "telnyx_rtc.bye": a local hang-up, or a decline while the call still rings.
class SendByeMessage final : public VertoRequest {
public:
    explicit SendByeMessage(SendByeParams params) : m_params(std::move(params)) {}

    static SendByeMessage forState(QString callId, QString sessid, CallState state);

protected:
    QString method() const override { return QStringLiteral("telnyx_rtc.bye"); }
    Json params() const override;

private:
    SendByeParams m_params;
};

}  // namespace zelmo::ringlane
