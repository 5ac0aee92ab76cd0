/*
 * Sends one message as one blocking curl transfer without holding up the event loop. The
 * constructor prepares what later sends share: curl's global state, the worker pool and the PEM
 * bundle. Each send loads the settings, plans the transfer on the calling thread, moves the plan
 * to a worker and awaits its text, where empty means success and the rest becomes a MailError.
 */
#include "mail/smtp_mailer.h"

#include "mail/mail_error.h"
#include "mail/smtp_settings.h"
#include "mail/smtp_transfer.h"

#include <QCoroFuture>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QtConcurrent/QtConcurrentRun>

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>

namespace zelmo::gateway {

SmtpMailer::SmtpMailer(PgConnection& connection, const SecretStore& secrets, Clock& clock, Options options)
    : m_connection(connection), m_secrets(secrets), m_clock(clock), m_options(std::move(options)) {
    // curl's global set-up is not thread-safe; it runs here, on the event loop, before any transfer.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    // Four transfers can block at once; a fifth waits in the pool, and its time limit starts when
    // perform() runs, not while it queues.
    m_workers.setMaxThreadCount(4);
    if (!m_options.extraCaFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(m_options.extraCaFile, QSsl::Pem);
        if (extra.isEmpty()) {
            throw std::runtime_error("the extra CA file holds no certificate");
        }
        // curl takes one bundle, so the extra authorities join the system's rather than replace them.
        for (const QList<QSslCertificate>& certificates : {QSslConfiguration::systemCaCertificates(), extra}) {
            for (const QSslCertificate& certificate : certificates) {
                m_trustedCas += certificate.toPem();
            }
        }
    }
}

QCoro::Task<> SmtpMailer::send(MailMessage message) {
    const auto settings = SmtpSettings::load(m_connection);
    if (!settings) {
        throw MailError::notAttempted(QStringLiteral("outgoing mail is not configured"));
    }
    // The database and the secret store are read here, so the worker needs neither.
    SmtpTransfer transfer = SmtpTransfer::plan(*settings, m_secrets.read(SecretStore::kSmtpPassword), message, m_clock.now());
    transfer.connectLimit = m_options.connectLimit;
    transfer.timeLimit = m_options.timeLimit;
    transfer.trustedCas = m_trustedCas;
    // Copied first, because the next line moves the transfer into the worker's lambda.
    const QString server = transfer.server;
    QFuture<QString> done = QtConcurrent::run(&m_workers, [transfer = std::move(transfer)] { return transfer.perform(); });
    const QString failure = co_await done;
    if (failure.isEmpty()) {
        co_return;
    }
    // This text is already a whole sentence, so it goes out without the server prefix.
    if (failure == QLatin1String(SmtpTransfer::kSignInRequired)) {
        throw MailError(failure);
    }
    throw MailError(QStringLiteral("the mail server %1 did not take the message: %2").arg(server, failure));
}

}  // namespace zelmo::gateway
