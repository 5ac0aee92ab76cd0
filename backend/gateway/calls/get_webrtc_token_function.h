#pragma once

#include "calls/call_log_store.h"
#include "calls/telephony_provider.h"
#include "functions/edge_function.h"

#include <base/clock.h>

namespace zelmo::gateway {

// "get-webrtc-token": a short-lived telephony login for the caller's provisioned credential, with
// the caller ID their calls go out with: their own active number, else the shared line. Without it
// the softphone places and takes no call, so its calls have lanes of their own (and the gateway gives
// it a provider client of its own): they never wait behind other functions' slow provider calls.
class GetWebrtcTokenFunction final : public EdgeFunction {
public:
    GetWebrtcTokenFunction(CallLogStore& store, TelephonyProvider& provider, Clock& clock)
        : m_store(store), m_provider(provider), m_clock(clock) {}

    QString name() const override { return QStringLiteral("get-webrtc-token"); }
    bool requiresUser() const override { return true; }
    bool hasOwnLanes() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    CallLogStore& m_store;
    TelephonyProvider& m_provider;
    Clock& m_clock;
};

}  // namespace zelmo::gateway
