#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// The one set of outgoing-mail settings: the single row of "smtp_settings", with the last saver's
// profile embedded under "updated_by". The mail password is deliberately absent: it lives only in
// the backend as a secret, and the application learns no more than whether it is set.
struct SmtpSettings {
    QString id;
    QString host;
    qint64 port = 587;
    QString username;
    QString encryption = QStringLiteral("tls");  // "tls", "ssl" or "none"
    QString fromName;
    QString fromEmail;
    std::optional<QString> replyTo;
    bool isActive = true;  // sending enabled
    bool passwordSet = false;
    std::optional<QDateTime> updatedAt;  // local time
    std::optional<QString> updatedByName;

    // Throws RowTypeError for a row without a text id or with a column (or embed) of the wrong JSON
    // type.
    static SmtpSettings fromMap(const Json& row);

    // Enough to send with: a host, a sender address, a user name and the password secret. Port,
    // encryption, sender name and reply-to have working defaults.
    bool isUsable() const;

    bool operator==(const SmtpSettings&) const = default;
};

}  // namespace zelmo
