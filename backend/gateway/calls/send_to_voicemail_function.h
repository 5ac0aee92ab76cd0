#pragma once

#include "calls/call_log_store.h"
#include "calls/telephony_provider.h"
#include "functions/edge_function.h"

namespace zelmo::gateway {

// "send-to-voicemail": moves the caller's ringing inbound call to voicemail at the provider and
// marks its call log. A call that has ended meanwhile is not an error.
class SendToVoicemailFunction final : public EdgeFunction {
public:
    SendToVoicemailFunction(CallLogStore& store, TelephonyProvider& provider) : m_store(store), m_provider(provider) {}

    QString name() const override { return QStringLiteral("send-to-voicemail"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    CallLogStore& m_store;
    TelephonyProvider& m_provider;
};

}  // namespace zelmo::gateway
