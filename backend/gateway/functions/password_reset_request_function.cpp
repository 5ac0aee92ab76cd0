#include "functions/password_reset_request_function.h"

#include "db/transaction.h"
#include "functions/reset_code.h"

namespace zelmo::gateway {

HttpReply PasswordResetRequestFunction::invoke(const FunctionCall& call) {
    const QString email = QString::fromStdString(call.body.value("email", std::string())).trimmed().toLower();
    if (email.isEmpty() || !email.contains(QLatin1Char('@')) || email.size() > 320) {
        return error(400, "invalid_email", QStringLiteral("Enter a valid email address."));
    }
    if (!m_byAddress.allow(call.request.remoteAddress) || !m_byEmail.allow(email)) {
        return error(429, "rate_limited", QStringLiteral("Too many requests. Wait a moment and try again."));
    }
    if (const auto userId = m_users.userIdByEmail(email)) {
        const QString code = ResetCode::generate();
        Transaction tx(m_connection, Identity::service(), false);
        SqlParams params;
        const QString user = params.add(*userId);
        const QString digest = params.add(ResetCode::digest(m_key, *userId, code));
        const QString minutes = params.add(QString::number(ResetCode::kValidMinutes));
        const QString recipient = params.add(email);
        const QString body = params.add(
            QStringLiteral("Your password reset code is %1. The code expires in %2 minutes.").arg(code).arg(ResetCode::kValidMinutes));
        // A new code replaces any earlier one.
        tx.exec(QStringLiteral("with spent as (update auth.password_reset_codes set used_at = now() "
                               "where user_id = %1::uuid and used_at is null returning 1), "
                               "code as (insert into auth.password_reset_codes (user_id, code_hash, expires_at) "
                               "values (%1::uuid, %2, now() + make_interval(mins => %3::int)) returning 1) "
                               "insert into public.dev_outbox (recipient, subject, body) "
                               "select %4, 'Password reset code', %5 from code")
                    .arg(user, digest, minutes, recipient, body),
                params);
        tx.commit();
    }
    return HttpReply::json(200, Json{{"message", "If that email has an account, a reset code has been sent to it."}});
}

}  // namespace zelmo::gateway
