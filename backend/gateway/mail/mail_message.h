#pragma once

#include <QString>
#include <QStringList>

namespace zelmo::gateway {

// A message to one recipient, with optional copies; the sender and reply-to come from the
// outgoing-mail settings. With `html` set the message is HTML, else plain text. Blind copies go to
// the envelope only, never into a header.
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
};

}  // namespace zelmo::gateway
