/*
 * Issues a reset code for an account and mails it in the background. invoke() validates and
 * rate-limits, issue() stores the code and commits, and deliver() can run on after the reply; if
 * the mail fails, it calls spend() so the stored code stops working. The database gets only a
 * digest, while the plain code travels in IssuedCode to the mail.
 */
#include "functions/password_reset_request_function.h"

#include "db/db_error.h"
#include "db/transaction.h"
#include "functions/function_body.h"
#include "functions/reset_code.h"
#include "mail/mail_error.h"
#include "mail/smtp_mailer.h"

#include <cstdio>

namespace zelmo::gateway {

QCoro::Task<HttpReply> PasswordResetRequestFunction::invoke(FunctionCall call) {
    const QString email = FunctionBody::text(call.body, "email").trimmed().toLower();
    if (email.isEmpty() || !email.contains(QLatin1Char('@')) || email.size() > 320) {
        co_return error(400, "invalid_email", QStringLiteral("Enter a valid email address."));
    }
    // The address is counted first; when it is refused, || stops and the email's own allowance is
    // not touched.
    if (!m_byAddress.allow(call.request.remoteAddress) || !m_byEmail.allow(email)) {
        co_return error(429, "rate_limited", QStringLiteral("Too many requests. Wait a moment and try again."));
    }
    // issue() is a plain function, so its transaction has ended before deliver() can suspend.
    if (auto issued = issue(email)) {
        deliver(email, std::move(*issued));  // runs on by itself; the reply does not wait for it
    }
    co_return HttpReply::json(200, Json{{"message", "If that email has an account, a reset code has been sent to it."}});
}

// Spends the account's unused codes and inserts the new one in a single statement. Both halves see
// the same snapshot, so the update cannot spend the row just inserted.
std::optional<PasswordResetRequestFunction::IssuedCode> PasswordResetRequestFunction::issue(const QString& email) {
    const auto userId = m_users.userIdByEmail(email);
    if (!userId) {
        return std::nullopt;
    }
    const QString code = ResetCode::generate();
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString user = params.add(*userId);
    const QString digest = params.add(ResetCode::digest(m_key, *userId, code));
    const QString minutes = params.add(QString::number(ResetCode::kValidMinutes));
    // A new code replaces any earlier one.
    const PgResult stored = tx.exec(
        QStringLiteral("with spent as (update auth.password_reset_codes set used_at = now() "
                       "where user_id = %1::uuid and used_at is null returning 1) "
                       "insert into auth.password_reset_codes (user_id, code_hash, expires_at) "
                       "values (%1::uuid, %2, now() + make_interval(mins => %3::int)) returning id")
            .arg(user, digest, minutes),
        params);
    tx.commit();
    return IssuedCode{stored.text(0, 0), code};
}

// Takes its arguments by value because it can outlive the invoke() call that started it. Nothing
// awaits it, so mail and database failures are logged here rather than passed on.
QCoro::Task<> PasswordResetRequestFunction::deliver(QString email, IssuedCode issued) {
    MailMessage message{email, QStringLiteral("Password reset code"),
                        QStringLiteral("Your password reset code is %1. The code expires in %2 minutes.\r\n\r\n"
                                       "If you did not ask to reset your password, ignore this message.")
                            .arg(issued.code)
                            .arg(ResetCode::kValidMinutes)};
    try {
        auto sending = m_mailer.send(std::move(message));
        co_await std::move(sending);
        // Success ends here; the failures caught below fall through to spending the code.
        co_return;
    } catch (const MailError& failure) {
        std::fprintf(stderr, "zelmo-gateway: password reset mail not sent: %s\n", qPrintable(failure.message()));
    } catch (const DbError& failure) {
        std::fprintf(stderr, "zelmo-gateway: password reset mail not sent: database error %s\n", qPrintable(failure.code()));
    }
    try {
        spend(issued.id);
    } catch (const DbError& failure) {
        std::fprintf(stderr, "zelmo-gateway: unsent reset code not spent: database error %s\n", qPrintable(failure.code()));
    }
}

// The used_at test keeps the earlier time when a newer request or a successful reset has already
// spent the code.
void PasswordResetRequestFunction::spend(const QString& codeId) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    tx.exec(QStringLiteral("update auth.password_reset_codes set used_at = now() where id = %1::uuid and used_at is null")
                .arg(params.add(codeId)),
            params);
    tx.commit();
}

}  // namespace zelmo::gateway
