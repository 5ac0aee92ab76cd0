#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo {

// A file sent with a category's confirmation e-mail: a row of "email_attachments". The bytes live in
// the storage bucket "email-attachments" at `filePath`.
struct EmailAttachment {
    QString id;
    QString fileName;  // as picked; the e-mail carries this name
    QString filePath;
    std::optional<qint64> fileSize;  // bytes

    // Throws RowTypeError for a row without a text id or template id, or with a column of the wrong
    // JSON type.
    static EmailAttachment fromMap(const Json& row);

    // "512 B" below one kibibyte, "2 KB" (rounded) below one mebibyte, "1.5 MB" from there on; empty
    // without a positive size.
    QString sizeLabel() const;

    bool operator==(const EmailAttachment&) const = default;
};

}  // namespace zelmo
