#pragma once

#include <QByteArray>
#include <QString>

namespace zelmo {

// A file picked to go with a confirmation e-mail: its name and its bytes.
struct AttachmentFile {
    // The largest file the attachment bucket takes.
    static constexpr qint64 kMaxBytes = 10 * 1024 * 1024;

    QString name;
    QByteArray bytes;

    // Reads the file at `path`. A file above kMaxBytes is refused before anything is read, and one
    // that cannot be read fails too; both with an AppFailure for the user.
    static AttachmentFile read(const QString& path);
};

}  // namespace zelmo
