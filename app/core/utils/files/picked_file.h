#pragma once

#include <QByteArray>
#include <QString>

namespace zelmo {

// A file the user picked to send somewhere: its name and its bytes, read whole.
struct PickedFile {
    QString name;
    QByteArray bytes;

    // Reads the file at `path`. A file above `maxBytes` is refused before anything is read, with
    // `tooLarge` as the AppFailure's text; one that cannot be read fails with a text of its own.
    static PickedFile read(const QString& path, qint64 maxBytes, const QString& tooLarge);
};

}  // namespace zelmo
