/*
 * Compares the typed address with the caller's confirmed one and, on a match, stores a reset code
 * and starts a delivery that invoke does not await. A failed delivery can therefore only be logged
 * and its code voided.
 */
#include "payroll/payroll_passcode_recover_function.h"

#include "db/db_error.h"
#include "mail/mail_error.h"
#include "payroll/passcode_request.h"

#include <cstdio>

namespace zelmo::gateway {

QCoro::Task<HttpReply> PayrollPasscodeRecoverFunction::invoke(FunctionCall call) {
    const auto email = PasscodeRequest::email(call.body);
    if (!email) {
        co_return error(400, "invalid_email", QStringLiteral("Enter a valid email address."));
    }
    const QString userId = call.identity.userId();
    if (!m_mail.allow(userId)) {
        co_return error(429, "rate_limited", QStringLiteral("Too many codes requested. Wait a minute and try again."));
    }
    const auto onFile = m_store.hasPasscode(userId) ? m_store.confirmedAddress(userId) : std::nullopt;
    if (onFile && onFile->compare(*email, Qt::CaseInsensitive) == 0) {
        deliver(*onFile, m_store.issueCode(userId, PasscodeStore::Purpose::Reset, *onFile));  // runs on by itself
    }
    co_return HttpReply::json(200, Json{{"message", "If that is your recovery email, a code has been sent to it."}});
}

// Takes its arguments by value because it can outlive the invoke call that started it. Nobody
// awaits the task, so mail and database errors are caught here; the object itself must outlive the
// delivery.
QCoro::Task<> PayrollPasscodeRecoverFunction::deliver(QString email, PasscodeStore::IssuedCode issued) {
    try {
        auto sending = m_mail.send(std::move(email), PasscodeMail::Kind::Reset, issued.code);
        co_await std::move(sending);
        co_return;
    } catch (const MailError& failure) {
        std::fprintf(stderr, "zelmo-gateway: payroll recovery mail not sent: %s\n", qPrintable(failure.message()));
    }
    try {
        m_store.spendCode(issued.id);
    } catch (const DbError& failure) {
        std::fprintf(stderr, "zelmo-gateway: unsent payroll recovery code not spent: database error %s\n", qPrintable(failure.code()));
    }
}

}  // namespace zelmo::gateway
