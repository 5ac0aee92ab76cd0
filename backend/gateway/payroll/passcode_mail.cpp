/*
 * Limits and sends the mails that carry payroll codes; send does not look at the limits itself, so
 * a caller has to ask allow first.
 */
#include "payroll/passcode_mail.h"

#include "functions/reset_code.h"
#include "mail/smtp_mailer.h"

namespace zelmo::gateway {

bool PasscodeMail::allow(const QString& userId) {
    // Both limits are checked before either records, so a mail refused for the minute does not use
    // up one of the hour's five.
    if (m_perMinute.exhausted(userId) || m_perHour.exhausted(userId)) {
        return false;
    }
    m_perMinute.record(userId);
    m_perHour.record(userId);
    return true;
}

QCoro::Task<> PasscodeMail::send(QString to, Kind kind, QString code) {
    const bool confirming = kind == Kind::ConfirmAddress;
    // The first arg call fills %1 and %2 together and leaves %3 for the minutes.
    MailMessage message(std::move(to),
                        confirming ? QStringLiteral("Confirm your payroll recovery email")
                                   : QStringLiteral("Payroll passcode recovery code"),
                        QStringLiteral("Your %1 code is %2. The code expires in %3 minutes.\r\n\r\n"
                                       "If you did not ask for it, ignore this message.")
                            .arg(confirming ? QStringLiteral("confirmation") : QStringLiteral("payroll passcode recovery"), code)
                            .arg(ResetCode::kValidMinutes));
    auto sending = m_mailer.send(std::move(message));
    co_await std::move(sending);
}

}  // namespace zelmo::gateway
