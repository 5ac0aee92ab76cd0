#pragma once

#include <QByteArray>
#include <QString>

namespace zelmo::gateway {

// A file carried by a message: its name as people picked it, its media type as stored (the message
// builder falls back to application/octet-stream for anything that is not a plain type/subtype) and
// its bytes, sent unchanged.
struct MailAttachment {
    QString fileName;
    QString mimeType;
    QByteArray bytes;
};

}  // namespace zelmo::gateway
