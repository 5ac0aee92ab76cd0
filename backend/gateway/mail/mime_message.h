#pragma once

#include "mail/mail_message.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace zelmo::gateway {

// Builds the RFC 5322 text of a message. Header values never break out of their header (see
// MimeHeader), and every address (sender, reply-to, recipient, copies, blind copies) must be one plain
// address. Blind copies get no header. An HTML body goes out as multipart/alternative with a
// plain-text rendering before it; files make the whole a multipart/mixed with one base64 part each,
// named in RFC 2231 form. Text bodies are UTF-8 in base64.
class MimeMessage {
public:
    // Whether `address` may appear in an address header and an SMTP envelope: the same rule as the
    // database's internal.is_plain_address (no display name, comment, group, white space or line break).
    static bool isPlainAddress(const QString& address);
    // Throws MailError naming the address that is not plain.
    static QByteArray compose(const QString& fromName, const QString& fromEmail, const QString& replyTo,
                              const MailMessage& message, const QDateTime& now);
};

}  // namespace zelmo::gateway
