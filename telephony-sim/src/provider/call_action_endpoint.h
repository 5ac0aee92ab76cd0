#pragma once

#include "telephony_sim/provider/provider_endpoint.h"

namespace zelmo::telsim {

class SignallingServer;

// POST /v2/calls/:call_control_id/actions/hangup (body {} or {"client_state"}) ends a live leg;
// POST /v2/calls/:call_control_id/actions/transfer with {"to": "voicemail"} moves a live inbound
// leg to voicemail. Both answer {"data": {"result": "ok"}}; a leg that is unknown or has ended gets
// 422 with code "90018".
class CallActionEndpoint final : public ProviderEndpoint {
public:
    enum class Action { hangup, transfer };

    CallActionEndpoint(Action action, SignallingServer& signalling) : m_action(action), m_signalling(signalling) {}

    QString method() const override { return QStringLiteral("POST"); }
    QString route() const override;
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    Action m_action;
    SignallingServer& m_signalling;
};

}  // namespace zelmo::telsim
