/*
 * Maps one backend row onto the mail settings and judges whether they are enough to send with.
 * Only the id is demanded; the other columns may be missing, and most of those then get a default.
 */
#include "features/email/domain/smtp_settings.h"

#include "core/data/row_reader.h"

namespace zelmo {

SmtpSettings SmtpSettings::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("smtp_settings"));
    SmtpSettings settings;
    settings.id = reader.requiredText("id");
    settings.host = reader.text("host").value_or(QString());
    // The struct declares the same default of 587, so the two have to change together.
    settings.port = reader.truncated("port").value_or(587);
    settings.username = reader.text("username").value_or(QString());
    settings.encryption = reader.text("encryption").value_or(QStringLiteral("tls"));
    settings.fromName = reader.text("from_name").value_or(QString());
    settings.fromEmail = reader.text("from_email").value_or(QString());
    settings.replyTo = reader.text("reply_to");
    settings.isActive = reader.boolean("is_active").value_or(true);
    settings.passwordSet = reader.boolean("password_set").value_or(false);
    settings.updatedAt = reader.timestamp("updated_at");
    settings.updatedByName = reader.embeddedText("updated_by", "full_name");
    return settings;
}

// Trimming makes a host of spaces count as missing. isActive plays no part here.
bool SmtpSettings::isUsable() const {
    return !host.trimmed().isEmpty() && !fromEmail.trimmed().isEmpty() && !username.trimmed().isEmpty() &&
           passwordSet;
}

}  // namespace zelmo
