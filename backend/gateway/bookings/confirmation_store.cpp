/*
 * Reads what a booking's confirmation needs and records how its sending went. The status columns
 * of the booking carry the control: claim() moves them to "sending", finish() writes the end
 * state, and failInterrupted() clears up what a stopped process left behind. startEmailLog() and
 * finishEmailLog() do the same for one row per e-mail. Each of these steps commits its own
 * transaction, so no database lock is held while a message is being sent.
 */
#include "bookings/confirmation_store.h"

#include "db/sql_params.h"
#include "db/transaction.h"
#include "mail/mail_error.h"
#include "mail/smtp_settings.h"

#include <QFile>

namespace zelmo::gateway {
namespace {

QStringList textList(const QByteArray& jsonArray) {
    // With exceptions off, text that is not valid JSON parses to a discarded value, which is no
    // array and so gives an empty list.
    const Json parsed = Json::parse(jsonArray.begin(), jsonArray.end(), nullptr, false);
    QStringList list;
    if (parsed.is_array()) {
        for (const Json& item : parsed) {
            if (item.is_string() && !item.get<std::string>().empty()) {
                list.append(QString::fromStdString(item.get<std::string>()).trimmed());
            }
        }
    }
    return list;
}

}  // namespace

QString ConfirmationStore::roleOf(const QString& userId) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    // Someone deactivated gets the same empty answer as someone without a profile. An id that is
    // not a uuid makes the statement fail instead of finding nothing.
    const PgResult row = tx.exec(
        QStringLiteral("select role from public.profiles where id = %1::uuid and is_active").arg(params.add(userId)), params);
    tx.commit();
    return row.rows() == 0 ? QString() : row.text(0, 0);
}

QString ConfirmationStore::emailOf(const QString& userId) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    const PgResult row = tx.exec(
        QStringLiteral("select coalesce(email, '') from public.profiles where id = %1::uuid and is_active").arg(params.add(userId)), params);
    tx.commit();
    return row.rows() == 0 ? QString() : row.text(0, 0).trimmed();
}

std::optional<ConfirmationBooking> ConfirmationStore::booking(const QString& bookingId) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    // The fields below are read by position, so a column added or moved here shifts their indexes.
    // The left joins keep a booking that has no category or agent row, with empty names in their
    // place.
    const PgResult row = tx.exec(
        QStringLiteral("select b.id, b.reference, b.booking_status, b.category_id, coalesce(c.name, ''), b.agent_id, "
                       "coalesce(a.full_name, ''), b.name, b.age, coalesce(b.civil_status, ''), b.number, "
                       "coalesce(b.number_e164, ''), b.email, coalesce(b.schedule_date::text, ''), "
                       "coalesce(b.schedule_time::text, ''), b.timezone, coalesce(b.leads_source, ''), "
                       "coalesce(b.dialer, ''), to_char(b.confirmed_at at time zone 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS\"Z\"') "
                       "from public.bookings b "
                       "left join public.booking_categories c on c.id = b.category_id "
                       "left join public.profiles a on a.id = b.agent_id "
                       "where b.id = %1::uuid")
            .arg(params.add(bookingId)),
        params);
    tx.commit();
    if (row.rows() == 0) {
        return std::nullopt;
    }
    ConfirmationBooking booking;
    booking.id = row.text(0, 0);
    booking.reference = row.text(0, 1);
    booking.bookingStatus = row.text(0, 2);
    booking.categoryId = row.text(0, 3);
    booking.categoryName = row.text(0, 4);
    booking.agentId = row.text(0, 5);
    booking.agentName = row.text(0, 6);
    booking.name = row.text(0, 7);
    // Age is left null in the query, unlike the optional texts, so that an unknown age stays apart
    // from zero.
    if (!row.isNull(0, 8)) {
        booking.age = int(row.integer(0, 8));
    }
    booking.civilStatus = row.text(0, 9);
    booking.number = row.text(0, 10);
    booking.numberE164 = row.text(0, 11);
    booking.email = row.text(0, 12).trimmed();
    // A missing date arrives as an empty string and becomes an invalid QDate, which the templates
    // show as empty.
    booking.scheduleDate = QDate::fromString(row.text(0, 13), Qt::ISODate);
    booking.scheduleTime = row.text(0, 14);
    booking.timezone = row.text(0, 15);
    booking.leadsSource = row.text(0, 16);
    booking.dialer = row.text(0, 17);
    // The query writes the time in UTC with a trailing Z, so it parses as UTC whatever the time
    // zone of the database session or of this machine.
    booking.confirmedAt = QDateTime::fromString(row.text(0, 18), Qt::ISODate);
    return booking;
}

bool ConfirmationStore::claim(const QString& bookingId, bool withSms) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString id = params.add(bookingId);
    const QString sms = params.add(QString::fromLatin1(withSms ? "t" : "f"));
    // Test and change are one statement, which makes this the lock against sending twice. Of two
    // claims at once, the second waits for the row, finds "sending" and changes nothing, so it
    // returns false. Either channel being under way blocks the claim, even one for e-mail alone. A
    // booking that does not exist returns false too.
    const PgResult claimed = tx.exec(
        QStringLiteral("update public.bookings set email_status = 'sending', "
                       "sms_status = case when %2::boolean then 'sending' else sms_status end "
                       "where id = %1::uuid and email_status <> 'sending' and sms_status <> 'sending'")
            .arg(id, sms),
        params);
    tx.commit();
    return claimed.affectedRows() == 1;
}

// Must follow each successful claim(), on failure as well: a booking left at "sending" is refused
// by later claims until failInterrupted() runs. Only the states are stored here; the detail of an
// outcome is not.
void ConfirmationStore::finish(const QString& bookingId, const ChannelOutcome& email, const std::optional<ChannelOutcome>& sms) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString id = params.add(bookingId);
    const QString emailStatus = params.add(email.status);
    // Without an SMS outcome the parameter is null, and coalesce keeps the state the booking
    // already had.
    const QString smsStatus = params.add(sms ? std::optional<QByteArray>(sms->status.toUtf8()) : std::nullopt);
    tx.exec(QStringLiteral("update public.bookings set email_status = %2, sms_status = coalesce(%3, sms_status) "
                           "where id = %1::uuid")
                .arg(id, emailStatus, smsStatus),
            params);
    tx.commit();
}

long long ConfirmationStore::failInterrupted() {
    Transaction tx(m_connection, Identity::service(), false);
    // Nothing here tells an abandoned send from one in progress, so it must run before any sending
    // starts. Each channel is judged alone: e-mail "sent" with SMS "sending" becomes "sent" and
    // "failed". The returned number counts bookings, not log rows.
    const PgResult failed = tx.exec(QStringLiteral(
        "update public.bookings set "
        "email_status = case when email_status = 'sending' then 'failed' else email_status end, "
        "sms_status = case when sms_status = 'sending' then 'failed' else sms_status end "
        "where email_status = 'sending' or sms_status = 'sending'"));
    tx.exec(QStringLiteral("update public.email_logs set status = 'failed', "
                           "error_message = 'The gateway stopped before the message was sent.' where status = 'sending'"));
    tx.commit();
    return failed.affectedRows();
}

QString ConfirmationStore::companyName() {
    const std::optional<SmtpSettings> settings = SmtpSettings::load(m_connection);
    // The sender name of the mail settings serves as the company name; without settings it is
    // empty.
    return settings ? settings->fromName : QString();
}

std::optional<ConfirmationStore::EmailTemplate> ConfirmationStore::emailTemplate(const QString& categoryId) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    const PgResult row = tx.exec(QStringLiteral("select id, subject, body_html, cc::text, bcc::text from public.email_templates "
                                                "where category_id = %1::uuid and is_active")
                                     .arg(params.add(categoryId)),
                                 params);
    tx.commit();
    // A template with a blank subject or body counts as none, so an empty e-mail is not sent from
    // it.
    if (row.rows() == 0 || row.text(0, 1).trimmed().isEmpty() || row.text(0, 2).trimmed().isEmpty()) {
        return std::nullopt;
    }
    return EmailTemplate{row.text(0, 0), row.text(0, 1), row.text(0, 2), textList(row.bytes(0, 3)), textList(row.bytes(0, 4))};
}

QList<MailAttachment> ConfirmationStore::attachments(const QString& templateId) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    const PgResult rows = tx.exec(
        QStringLiteral("select a.file_name, coalesce(nullif(a.mime_type, ''), o.metadata ->> 'mimetype', ''), coalesce(o.id::text, '') "
                       "from public.email_attachments a "
                       "left join storage.objects o on o.bucket_id = 'email-attachments' and o.name = a.file_path "
                       "where a.template_id = %1::uuid order by a.created_at, a.id")
            .arg(params.add(templateId)),
        params);
    tx.commit();
    QList<MailAttachment> files;
    qint64 total = 0;
    for (int i = 0; i < rows.rows(); ++i) {
        MailAttachment file{rows.text(i, 0), rows.text(i, 1), {}};
        // The file is found by the object's id. Without an object the path is empty, the open
        // fails, and the error names the attachment.
        QFile stored(rows.text(i, 2).isEmpty() ? QString() : m_storage.filePath(rows.text(i, 2)));
        if (!stored.open(QIODevice::ReadOnly)) {
            throw MailError(QStringLiteral("the attachment \"%1\" is missing from storage").arg(file.fileName));
        }
        // The running total is checked before the file is read, so the one that passes the limit
        // is never loaded. A total of exactly the limit is accepted.
        total += stored.size();
        if (total > kMaxAttachmentBytes) {
            throw MailError(QStringLiteral("the attachments come to more than %1 MB").arg(kMaxAttachmentBytes / (1024 * 1024)));
        }
        file.bytes = stored.readAll();
        files.append(std::move(file));
    }
    return files;
}

std::optional<QString> ConfirmationStore::smsTemplate(const QString& categoryId) {
    Transaction tx(m_connection, Identity::service(), true);
    SqlParams params;
    const PgResult row = tx.exec(QStringLiteral("select body from public.sms_templates "
                                                "where booking_category_id = %1::uuid and is_active and btrim(body) <> '' "
                                                "order by updated_at desc limit 1")
                                     .arg(params.add(categoryId)),
                                 params);
    tx.commit();
    return row.rows() == 0 ? std::nullopt : std::optional(row.text(0, 0));
}

QString ConfirmationStore::startEmailLog(const std::optional<QString>& bookingId, const QString& recipient,
                                         const QString& subject) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString booking = params.add(bookingId ? std::optional<QByteArray>(bookingId->toUtf8()) : std::nullopt);
    const QString to = params.add(recipient);
    const QString title = params.add(subject);
    // The attempt number is one more than the booking's earlier log rows: the first is 1, and
    // after two rows the next is 3. A message without a booking is always attempt 1. The row is
    // committed as "sending" before the outcome is known, so an interrupted send leaves a trace
    // for failInterrupted().
    const PgResult row = tx.exec(
        QStringLiteral("insert into public.email_logs (booking_id, recipient, subject, status, attempt) "
                       "select %1::uuid, %2, %3, 'sending', "
                       "1 + (select count(*) from public.email_logs where %1::uuid is not null and booking_id = %1::uuid) "
                       "returning id")
            .arg(booking, to, title),
        params);
    tx.commit();
    return row.text(0, 0);
}

void ConfirmationStore::finishEmailLog(const QString& logId, const ChannelOutcome& outcome) {
    Transaction tx(m_connection, Identity::service(), false);
    SqlParams params;
    const QString id = params.add(logId);
    const QString status = params.add(outcome.status);
    const QString error = params.add(outcome.detail.isEmpty() ? std::nullopt : std::optional<QByteArray>(outcome.detail.toUtf8()));
    // An empty detail is stored as null, and sent_at is set only for "sent"; any other state sets
    // it to null.
    tx.exec(QStringLiteral("update public.email_logs set status = %2, error_message = %3, "
                           "sent_at = case when %2 = 'sent' then now() end where id = %1::uuid")
                .arg(id, status, error),
            params);
    tx.commit();
}

}  // namespace zelmo::gateway
