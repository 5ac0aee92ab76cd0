#pragma once

#include "base/json.h"
#include "features/email/domain/email_attachment.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zelmo {

// The confirmation e-mail of one booking category: a row of "email_templates" with the category's
// name embedded under "booking_categories" and its files under "email_attachments". The body is HTML
// source with merge-field placeholders, which only the backend fills with a booking's values.
struct EmailTemplate {
    QString id;
    QString categoryId;
    std::optional<QString> categoryName;
    QString subject;
    QString bodyHtml;
    QStringList cc;
    QStringList bcc;
    bool isActive = true;
    std::vector<EmailAttachment> attachments;  // in the order received

    // Throws RowTypeError for a row without a text id or category id, or with a column, an embed or
    // an attachment of the wrong JSON type.
    static EmailTemplate fromMap(const Json& row);

    // Nothing could be sent: the subject or the body is empty after trimming.
    bool isBlank() const;

    bool operator==(const EmailTemplate&) const = default;
};

}  // namespace zelmo
