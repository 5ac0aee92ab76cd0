#pragma once

#include "auth/user_store.h"
#include "functions/edge_function.h"
#include "http/rate_limiter.h"

namespace zelmo::gateway {

// "password-reset-confirm": sets a new password given the e-mailed code. Codes are single use,
// expire, and are burnt after a few wrong tries; a success signs the account out everywhere.
class PasswordResetConfirmFunction final : public EdgeFunction {
public:
    PasswordResetConfirmFunction(PgConnection& connection, QByteArray key, Clock& clock)
        : m_connection(connection), m_users(connection), m_key(std::move(key)),
          m_byAddress(clock, 60, std::chrono::minutes(15)) {}

    QString name() const override { return QStringLiteral("password-reset-confirm"); }
    bool requiresUser() const override { return false; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    HttpReply confirm(const FunctionCall& call);

    PgConnection& m_connection;
    UserStore m_users;
    QByteArray m_key;
    RateLimiter m_byAddress;
};

}  // namespace zelmo::gateway
