#pragma once

#include "calls/call_log_store.h"
#include "functions/edge_function.h"

namespace zelmo::gateway {

// "register-outbound-intent": creates the call log of a call the caller is about to place (or
// returns the one of a repeated client call id), refusing numbers on the do-not-call list and
// choosing the caller ID the call may go out with.
class RegisterOutboundIntentFunction final : public EdgeFunction {
public:
    explicit RegisterOutboundIntentFunction(CallLogStore& store) : m_store(store) {}

    QString name() const override { return QStringLiteral("register-outbound-intent"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    CallLogStore& m_store;
};

}  // namespace zelmo::gateway
