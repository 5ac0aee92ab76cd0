#pragma once

#include "calls/call_log_store.h"
#include "functions/edge_function.h"

namespace zelmo::gateway {

// "register-inbound-invite": the call log of an inbound call ringing at the caller's softphone,
// found by its call-control or call id (the provider's event may have made it) or created.
class RegisterInboundInviteFunction final : public EdgeFunction {
public:
    explicit RegisterInboundInviteFunction(CallLogStore& store) : m_store(store) {}

    QString name() const override { return QStringLiteral("register-inbound-invite"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    CallLogStore& m_store;
};

}  // namespace zelmo::gateway
