/*
 * Serves the first-passcode steps through one entry point, with the body's action text choosing
 * the step. Progress from mailed code to confirmed address to passcode lives in the store, not in
 * this object, so each step is judged by what the store holds for the user. Only the mailing step
 * awaits anything; the other two run straight through.
 */
#include "payroll/payroll_passcode_create_function.h"

#include "mail/mail_error.h"
#include "payroll/passcode_request.h"

#include <passcode/passcode_rules.h>

#include <cstdio>

namespace zelmo::gateway {

QCoro::Task<HttpReply> PayrollPasscodeCreateFunction::invoke(FunctionCall call) {
    const QString userId = call.identity.userId();
    if (m_store.hasPasscode(userId)) {
        co_return error(409, "passcode_exists", QStringLiteral("You already have a payroll passcode."));
    }
    const QString action = PasscodeRequest::text(call.body, "action");
    if (action == QLatin1String("send_email_code")) {
        // The action has already been read, so the body can be moved. sendCode takes both
        // arguments by value, which keeps them in its own coroutine frame while the mail is under
        // way.
        QCoro::Task<HttpReply> sending = sendCode(userId, std::move(call.body));
        co_return co_await std::move(sending);
    }
    if (action == QLatin1String("confirm_email_code")) {
        co_return confirmCode(userId, call.body);
    }
    if (action == QLatin1String("set_passcode")) {
        co_return setPasscode(userId, call.body);
    }
    co_return error(400, "unknown_action", QStringLiteral("Unknown action."));
}

QCoro::Task<HttpReply> PayrollPasscodeCreateFunction::sendCode(QString userId, Json body) {
    const auto email = PasscodeRequest::email(body);
    if (!email) {
        co_return error(400, "invalid_email", QStringLiteral("Enter a valid email address."));
    }
    // Asked before issueCode, which voids the user's earlier codes, so a rate-limited request
    // leaves a code already mailed usable.
    if (!m_mail.allow(userId)) {
        co_return error(429, "rate_limited", QStringLiteral("Too many codes requested. Wait a minute and try again."));
    }
    const PasscodeStore::IssuedCode issued = m_store.issueCode(userId, PasscodeStore::Purpose::ConfirmEmail, *email);
    // The code is stored before it is mailed, so a failed send has to void it again. The mailer's
    // message goes to the log and the user gets a general 502.
    try {
        auto sending = m_mail.send(*email, PasscodeMail::Kind::ConfirmAddress, issued.code);
        co_await std::move(sending);
    } catch (const MailError& failure) {
        std::fprintf(stderr, "zelmo-gateway: payroll confirmation mail not sent: %s\n", qPrintable(failure.message()));
        m_store.spendCode(issued.id);
        co_return error(502, "mail_failed", QStringLiteral("The code could not be sent. Try again later."));
    }
    co_return HttpReply::json(200, Json{{"message", "A confirmation code has been sent."}});
}

HttpReply PayrollPasscodeCreateFunction::confirmCode(const QString& userId, const Json& body) {
    if (!m_store.confirmAddress(userId, PasscodeRequest::text(body, "code").trimmed())) {
        return error(400, "invalid_code", QStringLiteral("That code is invalid or has expired."));
    }
    return HttpReply::json(200, Json{{"message", "Your recovery email is confirmed."}});
}

HttpReply PayrollPasscodeCreateFunction::setPasscode(const QString& userId, const Json& body) {
    // Unlike the code, the passcode is not trimmed here, so spaces around it are not dropped
    // before the rules and the store see it.
    const QString passcode = PasscodeRequest::text(body, "passcode");
    if (const auto refusal = PasscodeRules::refusal(passcode)) {
        return error(400, "weak_passcode", *refusal);
    }
    switch (m_store.setPasscode(userId, passcode)) {
    // Reached when another request has set a passcode since invoke's own check.
    case PasscodeStore::SetOutcome::AlreadySet:
        return error(409, "passcode_exists", QStringLiteral("You already have a payroll passcode."));
    case PasscodeStore::SetOutcome::AddressNotConfirmed:
        return error(400, "email_not_confirmed", QStringLiteral("Confirm your recovery email first."));
    case PasscodeStore::SetOutcome::Set:
        break;
    }
    return HttpReply::json(200, Json{{"message", "Your payroll passcode is set."}});
}

}  // namespace zelmo::gateway
