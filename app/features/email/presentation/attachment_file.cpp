/*
 * Reads a picked file through PickedFile under the attachment size limit and moves its name and
 * bytes out.
 */
#include "features/email/presentation/attachment_file.h"

#include "core/utils/files/picked_file.h"

namespace zelmo {

AttachmentFile AttachmentFile::read(const QString& path) {
    PickedFile file = PickedFile::read(path, kMaxBytes, QStringLiteral("That file is larger than 10 MB and cannot be attached."));
    return AttachmentFile{std::move(file.name), std::move(file.bytes)};
}

}  // namespace zelmo
