#pragma once

#include "calls/call_log_store.h"
#include "calls/telephony_provider.h"
#include "functions/edge_function.h"

namespace zelmo::gateway {

// "hangup-call": ends a live call at the provider and closes its call log, once. Callers end their
// own calls; admins and super admins any (the active-calls board), which is audited ("hangup_call").
// A closed call log is not an error, nor a provider leg that is already gone; a provider that fails
// leaves the row as it was (502), so the caller can try again.
class HangupCallFunction final : public EdgeFunction {
public:
    HangupCallFunction(CallLogStore& store, TelephonyProvider& provider) : m_store(store), m_provider(provider) {}

    QString name() const override { return QStringLiteral("hangup-call"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    CallLogStore& m_store;
    TelephonyProvider& m_provider;
};

}  // namespace zelmo::gateway
