#pragma once

#include "auth/user_store.h"
#include "functions/edge_function.h"
#include "http/rate_limiter.h"

namespace zelmo::gateway {

// "password-reset-request": writes a single-use code to the local outbox when the account exists.
// The reply is the same either way, so it cannot be used to find accounts.
class PasswordResetRequestFunction final : public EdgeFunction {
public:
    PasswordResetRequestFunction(PgConnection& connection, QByteArray key, Clock& clock)
        : m_connection(connection), m_users(connection), m_key(std::move(key)),
          m_byEmail(clock, 3, std::chrono::minutes(15)), m_byAddress(clock, 60, std::chrono::minutes(15)) {}

    QString name() const override { return QStringLiteral("password-reset-request"); }
    bool requiresUser() const override { return false; }
    HttpReply invoke(const FunctionCall& call) override;

private:
    PgConnection& m_connection;
    UserStore m_users;
    QByteArray m_key;
    RateLimiter m_byEmail;
    RateLimiter m_byAddress;
};

}  // namespace zelmo::gateway
