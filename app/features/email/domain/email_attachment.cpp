#include "features/email/domain/email_attachment.h"

#include "core/data/row_reader.h"
#include "features/calls/domain/row_numbers.h"

#include <cmath>

namespace zelmo {
namespace {

constexpr qint64 kKibibyte = 1024;
constexpr qint64 kMebibyte = 1024 * 1024;

}  // namespace

EmailAttachment EmailAttachment::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("email_attachments"));
    EmailAttachment attachment;
    attachment.id = reader.requiredText("id");
    // Checked but not kept: an attachment always belongs to a template, and the type plays no part.
    reader.requiredText("template_id");
    reader.text("mime_type");
    attachment.fileName = reader.text("file_name").value_or(QString());
    attachment.filePath = reader.text("file_path").value_or(QString());
    attachment.fileSize = calls::truncatedInteger(reader, "file_size");
    return attachment;
}

QString EmailAttachment::sizeLabel() const {
    if (!fileSize || *fileSize <= 0) {
        return {};
    }
    const qint64 bytes = *fileSize;
    if (bytes < kKibibyte) {
        return QString::number(bytes) + QStringLiteral(" B");
    }
    if (bytes < kMebibyte) {
        return QString::number(std::llround(double(bytes) / kKibibyte)) + QStringLiteral(" KB");
    }
    return QString::number(double(bytes) / kMebibyte, 'f', 1) + QStringLiteral(" MB");
}

}  // namespace zelmo
