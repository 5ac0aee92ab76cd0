/*
 * Builds a template from a row with its embedded category and attachments, and tells whether it
 * has enough text to send.
 */
#include "features/email/domain/email_template.h"

#include "core/data/row_reader.h"

namespace zelmo {

EmailTemplate EmailTemplate::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("email_templates"));
    EmailTemplate result;
    result.id = reader.requiredText("id");
    result.categoryId = reader.requiredText("category_id");
    result.categoryName = reader.embeddedText("booking_categories", "name");
    result.subject = reader.text("subject").value_or(QString());
    result.bodyHtml = reader.text("body_html").value_or(QString());
    result.cc = reader.texts("cc");
    result.bcc = reader.texts("bcc");
    result.isActive = reader.boolean("is_active").value_or(true);
    // An attachment that cannot be read throws out of the loop, so the whole template fails and
    // not just that file.
    for (const RowReader& attachment : reader.objects("email_attachments")) {
        result.attachments.push_back(EmailAttachment::fromMap(attachment.json()));
    }
    return result;
}

bool EmailTemplate::isBlank() const {
    // Looks at the HTML source, so "<p></p>" counts as a body although it shows no text.
    return subject.trimmed().isEmpty() || bodyHtml.trimmed().isEmpty();
}

}  // namespace zelmo
