#pragma once

#include "functions/edge_function.h"
#include "http/rate_limiter.h"
#include "payroll/passcode_store.h"

#include <base/clock.h>

#include <chrono>

namespace zelmo::gateway {

// "payroll-passcode-verify": checks the caller's passcode and unlocks payroll for the caller's session
// (the session id of the access token) for the unlock lifetime; payroll's row rules ask for that
// unlock. It answers a random token with the expiry, which the app holds while payroll is open. Five
// wrong tries within 15 minutes lock the passcode for 15 minutes, and each user has a few tries a
// minute whatever their outcome.
class PayrollPasscodeVerifyFunction final : public EdgeFunction {
public:
    PayrollPasscodeVerifyFunction(PasscodeStore& store, Clock& clock, std::chrono::seconds unlockLifetime)
        : m_store(store), m_clock(clock), m_unlockLifetime(unlockLifetime),
          m_triesPerUser(clock, kTriesPerMinute, std::chrono::seconds(60)) {}

    QString name() const override { return QStringLiteral("payroll-passcode-verify"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

    static constexpr int kTriesPerMinute = 20;

private:
    HttpReply verify(const FunctionCall& call);

    PasscodeStore& m_store;
    Clock& m_clock;
    std::chrono::seconds m_unlockLifetime;
    RateLimiter m_triesPerUser;
};

}  // namespace zelmo::gateway
