#pragma once

#include "features/email/domain/email_attachment.h"
#include "features/email/domain/email_log_entry.h"
#include "features/email/domain/email_template.h"
#include "features/email/domain/smtp_settings.h"

#include "base/clock.h"
#include "supabase/supabase_client.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace zelmo {

// A category's confirmation e-mail as the editor saves it.
struct EmailTemplateInput {
    QString categoryId;
    QString subject;
    QString bodyHtml;
    QStringList cc;
    QStringList bcc;
    bool isActive = true;
};

// The form columns of the outgoing-mail settings row. The password is not among them: it is a
// backend secret the application never sees.
struct SmtpSettingsInput {
    QString id;
    QString host;
    qint64 port = 587;
    QString username;
    QString encryption;
    QString fromName;
    QString fromEmail;
    QString replyTo;
    bool isActive = true;
};

// The e-mail side of messaging on the backend: confirmation templates, their attachments (rows plus
// objects in the private bucket "email-attachments"), the one outgoing-mail settings row and the
// delivery log. It never sends mail; the backend does. Every failure leaves as an AppFailure. Holds
// only the client handle and the clock, and no operation touches the repository after it started.
class EmailRepository {
public:
    static constexpr const char* kTemplateSelect =
        "id, category_id, subject, body_html, cc, bcc, is_active, updated_at, booking_categories(name), "
        "email_attachments(id, template_id, file_name, file_path, file_size, mime_type)";
    static constexpr const char* kAttachmentSelect = "id, template_id, file_name, file_path, file_size, mime_type";
    static constexpr const char* kSettingsSelect =
        "id, host, port, username, encryption, from_name, from_email, reply_to, is_active, password_set, updated_at, "
        "updated_by:profiles(full_name)";
    static constexpr const char* kLogSelect =
        "id, recipient, subject, status, error_message, attempt, sent_at, created_at, bookings(reference)";
    static constexpr const char* kBucket = "email-attachments";
    static constexpr int kLogLimit = 100;
    // The longest file-name part of an object key.
    static constexpr int kMaxKeyNameLength = 100;

    // `client` and `clock` must outlive the repository and every operation it starts.
    explicit EmailRepository(supabase::SupabaseClient* client, Clock& clock = Clock::system())
        : m_client(client), m_clock(&clock) {}

    // Every template, by category name (by character codes; no name sorts first).
    QCoro::Task<std::vector<EmailTemplate>> templates() const;
    // Creates the category's template or changes the one it has (one per category); the subject is
    // stored trimmed, everything else as given.
    QCoro::Task<EmailTemplate> saveTemplate(EmailTemplateInput input) const;
    // Stores the bytes as a new object below the template's folder, then its row. When the row is
    // refused the object is removed again, so nothing is left half-written.
    QCoro::Task<EmailAttachment> addAttachment(QString templateId, QString fileName, QByteArray bytes) const;
    // Deletes the row, then the object; a failed object removal leaves the row deleted.
    QCoro::Task<> removeAttachment(EmailAttachment attachment) const;

    // The settings row after the backend has refreshed its secret flags, or none when there is no row.
    QCoro::Task<std::optional<SmtpSettings>> smtpSettings() const;
    // Updates the row's form columns (texts trimmed, a blank reply-to stored as none). An update
    // that changes no row (only super admins may) fails instead of passing for a save.
    QCoro::Task<> saveSmtpSettings(SmtpSettingsInput input) const;

    // The newest deliveries, at most kLogLimit.
    QCoro::Task<std::vector<EmailLogEntry>> logs() const;

    // The object key of an upload: "<template id>/<ms since the epoch>_<name>", where the name keeps
    // ASCII letters, digits, ".", "-" and "_" and every other character becomes "_", cut to
    // kMaxKeyNameLength with its extension kept. The row keeps the name as picked.
    static QString objectPath(const QString& templateId, qint64 epochMs, const QString& fileName);

private:
    supabase::SupabaseClient* m_client;
    Clock* m_clock;
};

}  // namespace zelmo
