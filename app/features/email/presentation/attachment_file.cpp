#include "features/email/presentation/attachment_file.h"

#include "core/errors/app_failure.h"

#include <QFile>
#include <QFileInfo>

namespace zelmo {

AttachmentFile AttachmentFile::read(const QString& path) {
    const QFileInfo info(path);
    if (info.size() > kMaxBytes) {
        throw AppFailure(QStringLiteral("That file is larger than 10 MB and cannot be attached."));
    }
    QFile file(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        throw AppFailure(QStringLiteral("That file could not be read."));
    }
    // Read at most one byte past the limit, in case the file grew since it was measured.
    QByteArray bytes = file.read(kMaxBytes + 1);
    if (bytes.size() > kMaxBytes) {
        throw AppFailure(QStringLiteral("That file is larger than 10 MB and cannot be attached."));
    }
    if (file.error() != QFileDevice::NoError) {
        throw AppFailure(QStringLiteral("That file could not be read."));
    }
    return AttachmentFile{info.fileName(), std::move(bytes)};
}

}  // namespace zelmo
