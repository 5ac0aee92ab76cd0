#pragma once

#include "mail/mail_message.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace zelmo::gateway {

// Builds the RFC 5322 text of a plain-text or HTML message. Header values never break out of their
// header: names and subjects outside plain ASCII are encoded words, line breaks in them are dropped,
// and addresses (copies included) must be plain (no spaces, brackets or line breaks). Blind copies get
// no header. The body is UTF-8 in base64.
class MimeMessage {
public:
    // Whether `address` may appear in an address header and an SMTP envelope.
    static bool isPlainAddress(const QString& address);
    // Throws MailError when an address is not plain.
    static QByteArray compose(const QString& fromName, const QString& fromEmail, const QString& replyTo,
                              const MailMessage& message, const QDateTime& now);

private:
    static QByteArray headerText(const QString& value);
    static QByteArray mailbox(const QString& name, const QString& address);
};

}  // namespace zelmo::gateway
