#pragma once

#include "http/rate_limiter.h"

#include <base/clock.h>

#include <QCoroTask>
#include <QString>

namespace zelmo::gateway {

class SmtpMailer;

// Mails payroll passcode codes and keeps each user to one mail a minute and five an hour. Sending runs
// on the mailer's worker, so the gateway's loop never waits for the mail server.
class PasscodeMail {
public:
    enum class Kind { ConfirmAddress, Reset };

    PasscodeMail(SmtpMailer& mailer, Clock& clock)
        : m_mailer(mailer), m_perMinute(clock, 1, std::chrono::minutes(1)), m_perHour(clock, 5, std::chrono::hours(1)) {}

    // Counts a mail for the user; false when the user is over either limit (nothing is counted then).
    bool allow(const QString& userId);
    // Throws MailError when the mail server did not take the message.
    QCoro::Task<> send(QString to, Kind kind, QString code);

private:
    SmtpMailer& m_mailer;
    RateLimiter m_perMinute;
    RateLimiter m_perHour;
};

}  // namespace zelmo::gateway
