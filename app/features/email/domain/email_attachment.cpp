#include "features/email/domain/email_attachment.h"

#include "core/data/row_reader.h"
#include "core/utils/formatters/fmt.h"

namespace zelmo {

EmailAttachment EmailAttachment::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("email_attachments"));
    EmailAttachment attachment;
    attachment.id = reader.requiredText("id");
    // Checked but not kept: an attachment always belongs to a template, and the type plays no part.
    reader.requiredText("template_id");
    reader.text("mime_type");
    attachment.fileName = reader.text("file_name").value_or(QString());
    attachment.filePath = reader.text("file_path").value_or(QString());
    attachment.fileSize = reader.truncated("file_size");
    return attachment;
}

QString EmailAttachment::sizeLabel() const {
    return Fmt::fileSize(fileSize, true);
}

}  // namespace zelmo
