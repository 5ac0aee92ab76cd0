#pragma once

#include "bookings/channel_outcome.h"
#include "bookings/confirmation_booking.h"
#include "db/pg_connection.h"
#include "mail/mail_attachment.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelmo::gateway {

// The database side of booking confirmations. Each call is one short transaction as the service, so
// the function never holds one across a wait for the mail server or the provider.
class ConfirmationStore {
public:
    struct EmailTemplate {
        QString id;
        QString subject;
        QString bodyHtml;
        QStringList cc;
        QStringList bcc;
    };

    // Together the files of a template's attachments may not pass this, so one confirmation never
    // holds more than this in memory.
    static constexpr qint64 kMaxAttachmentBytes = 25 * 1024 * 1024;

    // `storageDir`: where the storage service keeps object files (named by object id).
    ConfirmationStore(PgConnection& connection, const QString& storageDir)
        : m_connection(connection), m_storage(storageDir) {}

    PgConnection& connection() { return m_connection; }

    // The caller's role ("super_admin", "admin", ...); empty for an unknown user.
    QString roleOf(const QString& userId);
    // The caller's own e-mail address; empty for an unknown user.
    QString emailOf(const QString& userId);
    std::optional<ConfirmationBooking> booking(const QString& bookingId);
    // Marks the channels 'sending' (SMS too unless skipped) when no confirmation of the booking is
    // under way; false when one is.
    bool claim(const QString& bookingId, bool withSms);
    // Stores where the channels ended (the SMS state only when given).
    void finish(const QString& bookingId, const ChannelOutcome& email, const std::optional<ChannelOutcome>& sms);
    // At start: confirmations that a stop interrupted end 'failed'. Returns how many bookings.
    long long failInterrupted();

    // The name mail goes out under (the settings' sender name), which templates call the company name.
    QString companyName();
    std::optional<EmailTemplate> emailTemplate(const QString& categoryId);
    // The template's files in the order they were added, with their bytes from the bucket
    // "email-attachments". Throws MailError when one is missing from storage or together they are
    // too large to send.
    QList<MailAttachment> attachments(const QString& templateId);
    std::optional<QString> smsTemplate(const QString& categoryId);
    // One row of the e-mail log per attempt, 'sending' until finished (its id). The attempt number
    // counts the booking's earlier rows; a message of no booking (a test) is attempt 1.
    QString startEmailLog(const std::optional<QString>& bookingId, const QString& recipient, const QString& subject);
    void finishEmailLog(const QString& logId, const ChannelOutcome& outcome);

private:
    PgConnection& m_connection;
    QDir m_storage;
};

}  // namespace zelmo::gateway
