#pragma once

#include "mail/mail_attachment.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace zelmo::gateway {

// A message to one recipient, with optional copies and files; the sender and reply-to come from the
// outgoing-mail settings. With `html` set the message is HTML (sent beside a plain-text rendering of
// it), else plain text. Blind copies go to the envelope only, never into a header.
struct MailMessage {
    // A constructor rather than aggregate set-up, so callers name only what they use.
    explicit MailMessage(QString to = {}, QString subject = {}, QString text = {})
        : to(std::move(to)), subject(std::move(subject)), text(std::move(text)) {}

    QString to;
    QString subject;
    QString text;
    QString html;
    QStringList cc;
    QStringList bcc;
    QList<MailAttachment> attachments;
};

}  // namespace zelmo::gateway
