#pragma once

#include "mail/mail_message.h"
#include "mail/smtp_settings.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

namespace zelmo::gateway {

// One message's SMTP transfer, planned from the settings and carried out by libcurl. The plan holds
// copies of everything, so a worker thread can perform it while the event loop goes on.
struct SmtpTransfer {
    // The failure of a server that wants a login on a connection without encryption.
    static constexpr const char* kSignInRequired =
        "The mail server requires sign-in, which is only sent over STARTTLS or SSL/TLS.";

    QByteArray url;
    QString server;  // "host:port", for failures
    bool startTls = false;
    bool encrypted = false;  // STARTTLS or TLS from the start; without it no login is sent
    QByteArray username;
    QByteArray password;
    QByteArray from;
    QList<QByteArray> recipients;  // the envelope: to, copies and blind copies
    QByteArray content;
    // The certificate authorities trusted for the server (PEM); empty: the system's own.
    QByteArray trustedCas;
    std::chrono::milliseconds connectLimit{10000};
    std::chrono::milliseconds timeLimit{60000};

    // Throws MailError when the settings cannot be used: sending off, not configured or, with
    // encryption, a login name without the password secret (nothing attempted); a host that is not a
    // plain name or address, an unknown encryption, no encryption to a host other than this machine,
    // or an address that is not plain. Without encryption the login name is ignored.
    static SmtpTransfer plan(const SmtpSettings& settings, const std::optional<QByteArray>& password,
                             const MailMessage& message, const QDateTime& now);
    // Blocks until the server took the message or refused it; returns the failure (the server's reply
    // where it gave one), empty on success. A server that wants a login on an unencrypted connection
    // gets none, and the failure says so.
    QString perform() const;
};

}  // namespace zelmo::gateway
