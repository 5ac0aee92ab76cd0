#include "mail/smtp_mailer.h"

#include "mail/mail_error.h"
#include "mail/smtp_settings.h"
#include "mail/smtp_transfer.h"

#include <QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <curl/curl.h>

#include <mutex>

namespace zelmo::gateway {

SmtpMailer::SmtpMailer(PgConnection& connection, const SecretStore& secrets, Clock& clock, std::chrono::seconds timeLimit)
    : m_connection(connection), m_secrets(secrets), m_clock(clock), m_timeLimit(timeLimit) {
    // curl's global set-up is not thread-safe; it runs here, on the event loop, before any transfer.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    m_workers.setMaxThreadCount(4);
}

QCoro::Task<> SmtpMailer::send(MailMessage message) {
    const auto settings = SmtpSettings::load(m_connection);
    if (!settings) {
        throw MailError(QStringLiteral("outgoing mail is not configured"));
    }
    SmtpTransfer transfer = SmtpTransfer::plan(*settings, m_secrets.read(SecretStore::kSmtpPassword), message, m_clock.now());
    transfer.timeLimitSeconds = long(m_timeLimit.count());
    QFuture<QString> done = QtConcurrent::run(&m_workers, [transfer = std::move(transfer)] { return transfer.perform(); });
    const QString failure = co_await done;
    if (!failure.isEmpty()) {
        throw MailError(QStringLiteral("the mail server did not take the message: %1").arg(failure));
    }
}

}  // namespace zelmo::gateway
