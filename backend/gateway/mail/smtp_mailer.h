#pragma once

#include "db/pg_connection.h"
#include "mail/mail_message.h"
#include "secrets/secret_store.h"

#include <base/clock.h>

#include <QCoroTask>
#include <QThreadPool>

#include <chrono>

namespace zelmo::gateway {

// Sends mail over SMTP with the settings row (public.smtp_settings) and the SMTP_PASSWORD secret,
// both read for every message. "tls" upgrades with STARTTLS and "ssl" speaks TLS from the start, both
// verifying the server's certificate; "none" is allowed only to a loopback host (the local capture
// server). The transfer blocks, so it runs on a worker thread and the awaiting coroutine resumes on
// the event loop; a transfer is cut off after a time limit.
class SmtpMailer {
public:
    SmtpMailer(PgConnection& connection, const SecretStore& secrets, Clock& clock,
               std::chrono::seconds timeLimit = std::chrono::seconds(30));

    // Throws MailError when the message could not be handed to the mail server.
    QCoro::Task<> send(MailMessage message);

private:
    PgConnection& m_connection;
    const SecretStore& m_secrets;
    Clock& m_clock;
    std::chrono::seconds m_timeLimit;
    QThreadPool m_workers;
};

}  // namespace zelmo::gateway
