/*
 * Exchanges an e-mailed code for a new password. confirm() checks the address limit and the
 * password length before it looks up the account, then matches the account's newest live code,
 * spends it, sets the password and closes the sessions. An unknown email, no live code and a wrong
 * code share one reply, so its text does not tell them apart.
 */
#include "functions/password_reset_confirm_function.h"

#include "db/transaction.h"
#include <base/constant_time.h>
#include "functions/function_body.h"
#include "functions/reset_code.h"

namespace zelmo::gateway {

QCoro::Task<HttpReply> PasswordResetConfirmFunction::invoke(FunctionCall call) {
    co_return confirm(call);
}

HttpReply PasswordResetConfirmFunction::confirm(const FunctionCall& call) {
    const QString email = FunctionBody::text(call.body, "email").trimmed().toLower();
    const QString code = FunctionBody::text(call.body, "code").trimmed();
    const QString password = FunctionBody::text(call.body, "password");
    const HttpReply invalid = error(400, "invalid_code", QStringLiteral("That code is invalid or has expired."));
    if (!m_byAddress.allow(call.request.remoteAddress)) {
        return error(429, "rate_limited", QStringLiteral("Too many requests. Wait a moment and try again."));
    }
    // Tested before the code, so a short password costs no attempt.
    if (password.size() < 8) {
        return error(400, "weak_password", QStringLiteral("Use at least 8 characters for the new password."));
    }
    const auto userId = m_users.userIdByEmail(email);
    if (!userId) {
        return invalid;
    }
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    // The row lock makes concurrent tries count one after another. With kMaxAttempts at 5, rows
    // with 0 to 4 wrong tries match; the fifth wrong try ends the code.
    const PgResult found = tx.exec(
        QStringLiteral("select id, code_hash from auth.password_reset_codes where user_id = %1::uuid and used_at is null "
                       "and expires_at > now() and attempts < %2 order by created_at desc limit 1 for update")
            .arg(params.add(*userId), params.add(QString::number(ResetCode::kMaxAttempts))),
        params);
    if (found.rows() == 0) {
        return invalid;
    }
    SqlParams idParam;
    // Holds the placeholder $1, not the row's id, so both updates must pass idParam along.
    const QString id = idParam.add(found.text(0, 0));
    if (!ConstantTime::equal(found.bytes(0, 1), ResetCode::digest(m_key, *userId, code).toLatin1())) {
        tx.exec(QStringLiteral("update auth.password_reset_codes set attempts = attempts + 1 where id = %1::uuid").arg(id), idParam);
        // Committed explicitly, since returning without it would roll the count back.
        tx.commit();
        return invalid;
    }
    tx.exec(QStringLiteral("update auth.password_reset_codes set used_at = now() where id = %1::uuid").arg(id), idParam);
    tx.commit();
    // The code is already spent here, so if this throws, the user needs a new one.
    m_users.setPassword(*userId, password);
    m_users.closeSessions(*userId, {}, QStringLiteral("global"));
    return HttpReply::json(200, Json{{"message", "Password changed. Sign in with it now."}});
}

}  // namespace zelmo::gateway
