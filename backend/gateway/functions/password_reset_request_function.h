#pragma once

#include "auth/user_store.h"
#include "functions/edge_function.h"
#include "http/rate_limiter.h"

namespace zelmo::gateway {

class SmtpMailer;

// "password-reset-request": mails a single-use code when the account exists. The reply is the same
// either way, and it does not wait for the mail (whose sending takes time only for real accounts), so
// it cannot be used to find accounts. A code whose mail could not be sent is spent at once.
class PasswordResetRequestFunction final : public EdgeFunction {
public:
    PasswordResetRequestFunction(PgConnection& connection, SmtpMailer& mailer, QByteArray key, Clock& clock)
        : m_connection(connection), m_users(connection), m_mailer(mailer), m_key(std::move(key)),
          m_byEmail(clock, 3, std::chrono::minutes(15)), m_byAddress(clock, 60, std::chrono::minutes(15)) {}

    QString name() const override { return QStringLiteral("password-reset-request"); }
    bool requiresUser() const override { return false; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    struct IssuedCode {
        QString id;
        QString code;
    };
    // Stores a new code for the account (replacing earlier ones); nothing when there is no account.
    std::optional<IssuedCode> issue(const QString& email);
    QCoro::Task<> deliver(QString email, IssuedCode issued);
    void spend(const QString& codeId);

    PgConnection& m_connection;
    UserStore m_users;
    SmtpMailer& m_mailer;
    QByteArray m_key;
    RateLimiter m_byEmail;
    RateLimiter m_byAddress;
};

}  // namespace zelmo::gateway
