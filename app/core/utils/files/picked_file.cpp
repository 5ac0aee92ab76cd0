#include "core/utils/files/picked_file.h"

#include "core/errors/app_failure.h"

#include <QFile>
#include <QFileInfo>

namespace zelmo {

PickedFile PickedFile::read(const QString& path, qint64 maxBytes, const QString& tooLarge) {
    const QFileInfo info(path);
    if (info.size() > maxBytes) {
        throw AppFailure(tooLarge);
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        throw AppFailure(QStringLiteral("That file could not be read."));
    }
    // Read at most one byte past the limit, in case the file grew since it was measured.
    QByteArray bytes = file.read(maxBytes + 1);
    if (bytes.size() > maxBytes) {
        throw AppFailure(tooLarge);
    }
    if (file.error() != QFileDevice::NoError) {
        throw AppFailure(QStringLiteral("That file could not be read."));
    }
    return PickedFile{info.fileName(), std::move(bytes)};
}

}  // namespace zelmo
