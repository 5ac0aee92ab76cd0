#pragma once

#include "db/pg_connection.h"
#include "mail/mail_message.h"
#include "secrets/secret_store.h"

#include <base/clock.h>

#include <QByteArray>
#include <QCoroTask>
#include <QThreadPool>

#include <chrono>

namespace zelmo::gateway {

// Sends mail over SMTP with the settings row (public.smtp_settings) and the SMTP_PASSWORD secret,
// both read for every message. "tls" upgrades with STARTTLS and "ssl" speaks TLS from the start, both
// verifying the server's certificate (against the system's authorities and, when given, an extra CA
// file); "none" is allowed only to a loopback host (the local capture server) and never sends the
// login. Failures name the server ("host:port") and its reply, never the password. The transfer blocks,
// so it runs on a worker thread and the awaiting coroutine resumes on the event loop; connecting and
// the whole transfer each have a time limit.
class SmtpMailer {
public:
    struct Options {
        std::chrono::milliseconds connectLimit{10000};
        std::chrono::milliseconds timeLimit{60000};
        QString extraCaFile;  // PEM; empty: the system's authorities alone
    };

    // Throws std::runtime_error when the extra CA file holds no certificate.
    SmtpMailer(PgConnection& connection, const SecretStore& secrets, Clock& clock, Options options);
    SmtpMailer(PgConnection& connection, const SecretStore& secrets, Clock& clock)
        : SmtpMailer(connection, secrets, clock, Options()) {}

    // Throws MailError when the message could not be handed to the mail server.
    QCoro::Task<> send(MailMessage message);

private:
    PgConnection& m_connection;
    const SecretStore& m_secrets;
    Clock& m_clock;
    Options m_options;
    QByteArray m_trustedCas;
    QThreadPool m_workers;
};

}  // namespace zelmo::gateway
