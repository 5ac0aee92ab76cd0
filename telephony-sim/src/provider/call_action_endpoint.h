#pragma once

#include "telephony_sim/provider/provider_endpoint.h"

namespace zelmo::telsim {

class DemoLiveCalls;
class SignallingServer;

// POST /v2/calls/:call_control_id/actions/hangup (body {} or {"client_state"}) ends a live leg (the
// client gets a bye) or a live demo call; POST /v2/calls/:call_control_id/actions/transfer with
// {"to": "voicemail"} moves a live inbound leg to voicemail; POST …/actions/record_start (body {} or
// {"format", "channels"}) records a live leg until it ends. Each answers {"data": {"result": "ok"}};
// a call that has ended (or, for a transfer, is not an inbound leg) gets 422 with code "90018", an
// unknown call-control id 404.
class CallActionEndpoint final : public ProviderEndpoint {
public:
    enum class Action { hangup, transfer, recordStart };

    CallActionEndpoint(Action action, SignallingServer& signalling, DemoLiveCalls& demoCalls)
        : m_action(action), m_signalling(signalling), m_demoCalls(demoCalls) {}

    QString method() const override { return QStringLiteral("POST"); }
    QString route() const override;
    QCoro::Task<ProviderResponse> handle(ProviderRequest request) override;

private:
    Action m_action;
    ProviderResponse hangup(const QString& callControlId);

    SignallingServer& m_signalling;
    DemoLiveCalls& m_demoCalls;
};

}  // namespace zelmo::telsim
