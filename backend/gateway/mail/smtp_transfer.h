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
    QByteArray url;
    bool startTls = false;
    QByteArray username;
    QByteArray password;
    QByteArray from;
    QList<QByteArray> recipients;  // the envelope: to, copies and blind copies
    QByteArray content;
    // The certificate authorities trusted for the server (PEM); empty: the system's own.
    QByteArray trustedCas;
    std::chrono::milliseconds connectLimit{10000};
    std::chrono::milliseconds timeLimit{30000};

    // Throws MailError when the settings cannot be used: sending off, not configured or a login name
    // without the password secret (nothing attempted); a host that is not a plain name or address, an
    // unknown encryption, no encryption to a host other than this machine, or an address that is not
    // plain.
    static SmtpTransfer plan(const SmtpSettings& settings, const std::optional<QByteArray>& password,
                             const MailMessage& message, const QDateTime& now);
    // Blocks until the server took the message or refused it; returns the failure (the server's reply
    // where it gave one), empty on success.
    QString perform() const;
};

}  // namespace zelmo::gateway
