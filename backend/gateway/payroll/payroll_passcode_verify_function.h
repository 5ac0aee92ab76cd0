#pragma once

#include "functions/edge_function.h"
#include "payroll/passcode_store.h"

#include <base/clock.h>

#include <chrono>

namespace zelmo::gateway {

// "payroll-passcode-verify": checks the caller's passcode and answers an unlock token with its expiry.
// The token is random and kept nowhere: the app only holds it while payroll is open. Five wrong tries
// within 15 minutes lock the passcode for 15 minutes.
class PayrollPasscodeVerifyFunction final : public EdgeFunction {
public:
    PayrollPasscodeVerifyFunction(PasscodeStore& store, Clock& clock, std::chrono::seconds unlockLifetime)
        : m_store(store), m_clock(clock), m_unlockLifetime(unlockLifetime) {}

    QString name() const override { return QStringLiteral("payroll-passcode-verify"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    HttpReply verify(const FunctionCall& call);

    PasscodeStore& m_store;
    Clock& m_clock;
    std::chrono::seconds m_unlockLifetime;
};

}  // namespace zelmo::gateway
