#include "booking_confirmation_fixture.h"

#include "auth/jwt.h"
#include "bookings/send_booking_confirmation_function.h"
#include "db/transaction.h"
#include "storage/object_files.h"

#include <QDir>
#include <QFile>
#include <QNetworkRequest>
#include <QUuid>

namespace zelmo::backend_tests {
namespace {

// Makes an SQL string literal by doubling single quotes: O'Neil becomes 'O''Neil'. The text is
// taken by value because replace changes it in place.
QString literal(QString text) {
    return QLatin1Char('\'') + text.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// Short limits keep a test against a silent mail server down to a few seconds. The extra CA file
// lets the mailer accept the certificate of the capturing server.
gateway::SmtpMailer::Options mailLimits(const QString& caFile) {
    gateway::SmtpMailer::Options options;
    options.connectLimit = std::chrono::seconds(2);
    options.timeLimit = std::chrono::seconds(3);
    options.extraCaFile = caFile;
    return options;
}

// A file that can't be opened reads as empty.
QByteArray fileContents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

}  // namespace

// The constructor and destructor both ask this, so setup and cleanup are either both done or both
// left out.
bool ConfirmationFixture::available() {
    return BackendClient::configured() && !qEnvironmentVariableIsEmpty("ZELMO_PROVIDER_URL") &&
           !qEnvironmentVariableIsEmpty("ZELMO_TELEPHONY_CONTROL_URL");
}

// The initialisers run even when the backend is not available; only the body is guarded. They read
// owner, capture and other members, which must therefore be declared before the members that use
// them.
ConfirmationFixture::ConfirmationFixture()
    : db(owner.authenticatorDb().toUtf8()),
      provider(clock, secrets, QUrl(qEnvironmentVariable("ZELMO_PROVIDER_URL")), {}, std::chrono::seconds(10)),
      mailer(db, secrets, clock, mailLimits(capture.certificateFile())) {
    if (!available()) {
        return;
    }
    db.open();
    // The stand-in takes the running backend's key; the mail password is this test's.
    writeSecret(gateway::SecretStore::kTelnyxApiKey,
                fileContents(QDir(qEnvironmentVariable("ZELMO_SECRETS_DIR")).filePath(QStringLiteral("TELNYX_API_KEY"))));
    setSmtpPassword(QByteArray(kSmtpPassword));
    // Keeps the whole settings row as JSON before a test can change it, for the destructor to
    // write back.
    m_savedSettings = value(QStringLiteral("select row_to_json(s)::text from smtp_settings s"));
    // Taken from the database clock, since it is later compared with created_at values in the
    // database.
    m_startedAt = value(QStringLiteral("select now()::text"));
    gateway.functions().add(std::make_unique<gateway::SendBookingConfirmationFunction>(store, mailer, provider));
}

ConfirmationFixture::~ConfirmationFixture() {
    if (!available()) {
        return;
    }
    // Done first and without a condition, so numbers paused by a test that stopped halfway become
    // active again.
    resumeCompanyNumbers();
    for (const QString& id : m_bookings) {
        // The logs go first, while they can still be found by their booking.
        owner.sql(QStringLiteral("delete from email_logs where booking_id = '%1'").arg(id));
        owner.sql(QStringLiteral("delete from bookings where id = '%1'").arg(id));
    }
    for (const QString& id : m_categories) {
        // attach names objects "<template id>/<random>.bin", so the template's id followed by '/%'
        // matches them. This must run before the category is deleted, as it finds the id through
        // email_templates. The subquery may return one row at most, which holds because category
        // adds no more than one e-mail template.
        owner.sql(QStringLiteral("delete from storage.objects where bucket_id = 'email-attachments' and name like "
                                 "(select id::text || '/%' from email_templates where category_id = '%1')")
                      .arg(id));
        owner.sql(QStringLiteral("delete from sms_templates where booking_category_id = '%1'").arg(id));
        owner.sql(QStringLiteral("delete from booking_categories where id = '%1'").arg(id));
    }
    // Logs without a booking can't be matched by id, so those written since the fixture started
    // are taken.
    owner.sql(QStringLiteral("delete from email_logs where booking_id is null and created_at >= %1::timestamptz").arg(literal(m_startedAt)));
    // json_populate_record turns the saved JSON back into a typed row. The list names the same
    // eight columns that useMailServer changes; a column added there has to be added here as well,
    // or its test value would stay in the shared database.
    owner.sql(QStringLiteral("update smtp_settings s set (host, port, username, encryption, from_name, from_email, reply_to, is_active) = "
                             "(select host, port, username, encryption, from_name, from_email, reply_to, is_active "
                             "from json_populate_record(null::smtp_settings, %1::json))")
                  .arg(literal(m_savedSettings)));
}

// No value removes the file, which is different from an empty value: that leaves an empty file in
// place.
void ConfirmationFixture::writeSecret(const char* name, const std::optional<QByteArray>& value) const {
    QDir(gateway.stateDir()).mkpath(QStringLiteral("secrets"));
    QFile file(QDir(gateway.stateDir()).filePath(QStringLiteral("secrets/") + QLatin1String(name)));
    if (!value) {
        file.remove();
        return;
    }
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // Narrowed to the owner before the secret is written, so the value does not sit in a file that
    // others may read.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(*value);
}

void ConfirmationFixture::setSmtpPassword(const std::optional<QByteArray>& value) const {
    writeSecret(gateway::SecretStore::kSmtpPassword, value);
}

// The port fills %1, and the second arg call fills %2 to %4 together. With port 2525 and active
// false the statement reads "port = 2525" and "is_active = false". There is no where clause, so
// the settings are changed for everyone on this database.
void ConfirmationFixture::useMailServer(int port, const QString& encryption, bool active) const {
    owner.sql(QStringLiteral("update smtp_settings set host = '127.0.0.1', port = %1, username = '%2', encryption = '%3', "
                             "from_name = 'Zelmo Desk', from_email = 'desk@zelmo.local', reply_to = 'replies@zelmo.local', "
                             "is_active = %4")
                  .arg(port)
                  .arg(QLatin1String(kSmtpLogin), encryption, QLatin1String(active ? "true" : "false")));
}

// Takes only active numbers that are assigned to nobody. The special status marks them, so that
// resuming does not wake numbers that were inactive for another reason.
void ConfirmationFixture::pauseCompanyNumbers() const {
    owner.sql(QStringLiteral("update phone_numbers set status = 'paused_for_test' where status = 'active' and assigned_user_id is null"));
}

// Changes nothing when no number is paused, so it can be called at any time.
void ConfirmationFixture::resumeCompanyNumbers() const {
    owner.sql(QStringLiteral("update phone_numbers set status = 'active' where status = 'paused_for_test'"));
}

// Eight random hex digits keep the names of different tests and runs apart. With both flags false
// the category has no templates at all, for testing that case.
QString ConfirmationFixture::category(bool emailTemplate, bool smsTemplate) {
    const QString id = value(QStringLiteral("insert into booking_categories (name) values ('Confirmation test %1') returning id")
                                 .arg(QUuid::createUuid().toString(QUuid::Id128).left(8)));
    m_categories << id;
    if (emailTemplate) {
        // Placeholders are written both with and without inner spaces, so both spellings are
        // exercised. The cc and bcc values are JSON arrays held as text.
        owner.sql(QStringLiteral(
                      "insert into email_templates (category_id, subject, body_html, cc, bcc) values ('%1', "
                      "'Booking {{ booking_reference }} for {{name}}', "
                      "'<p>Dear {{name}}, see you {{schedule_date}} at {{ schedule_time }} {{timezone}}.</p><p>{{ company_name }}</p>', "
                      "'[\"cc@zelmo.local\"]', '[\"bcc@zelmo.local\"]')")
                      .arg(id));
    }
    if (smsTemplate) {
        owner.sql(QStringLiteral("insert into sms_templates (name, body, booking_category_id) values "
                                 "('Confirmation test', 'Hi {{first_name}}, booking {{booking_reference}} on {{appointment_date}}.', '%1')")
                      .arg(id));
    }
    return id;
}

// Both texts go in with a single arg call, so a "%2" inside the tail stays as it is; chained calls
// would replace it. A category without a template matches no row and nothing changes.
void ConfirmationFixture::appendToTemplates(const QString& categoryId, const QString& emailTail, const QString& smsTail) const {
    owner.sql(QStringLiteral("update email_templates set body_html = body_html || %1 where category_id = '%2'").arg(literal(emailTail), categoryId));
    owner.sql(QStringLiteral("update sms_templates set body = body || %1 where booking_category_id = '%2'").arg(literal(smsTail), categoryId));
}

// Needs a category created with an e-mail template, because the template's id begins the object
// path and links the attachment row.
void ConfirmationFixture::attach(const QString& categoryId, const QString& fileName, const QString& mimeType,
                                 const QByteArray& bytes) {
    const QString templateId = value(QStringLiteral("select id from email_templates where category_id = '%1'").arg(categoryId));
    const QString path = templateId + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".bin");
    gateway::ObjectFiles files(storageDir());
    gateway::Transaction tx(db, gateway::Identity::service(), false);
    // When the file can't be stored, this returns without a commit and adds no attachment row.
    if (!files.put(tx, gateway::ObjectPath{QStringLiteral("email-attachments"), path}, bytes, mimeType.toUtf8())) {
        return;
    }
    // Committed before the insert below, which runs on a connection of its own and could not see
    // an uncommitted object.
    tx.commit();
    owner.sql(QStringLiteral("insert into email_attachments (template_id, file_name, file_path, file_size, mime_type) "
                             "values ('%1', %2, '%3', %4, %5)")
                  .arg(templateId, literal(fileName), path)
                  .arg(bytes.size())
                  .arg(literal(mimeType)));
}

// The name holds HTML markup and the number is written with brackets and spaces, so a test can see
// how each comes out in mail and text message. Date and time are fixed, which keeps the expected
// texts constant.
QString ConfirmationFixture::booking(const QString& categoryId, const QString& agentEmail, const QString& columns) {
    const QString id = value(QStringLiteral("insert into bookings (category_id, agent_id, name, number, email, schedule_date, "
                                            "schedule_time, timezone, booking_status, confirmed_at) values "
                                            "('%1', '%2', 'Corwin <b>Halvey</b>', '(212) 555-0142', 'corwin@example.com', "
                                            "'2026-08-01', '13:30', 'EST', 'confirmed', now()) returning id")
                                 .arg(categoryId, userId(agentEmail)));
    // Remembered before the update, so the booking is cleaned up even if that statement fails.
    m_bookings << id;
    if (!columns.isEmpty()) {
        // `columns` goes into the statement as raw SQL, such as "email = null", so the caller must
        // quote its values.
        owner.sql(QStringLiteral("update bookings set %1 where id = '%2'").arg(columns, id));
    }
    return id;
}

// A missing booking and a NULL state both read as an empty string.
Json ConfirmationFixture::states(const QString& bookingId) const {
    const QStringList row = owner.sql(QStringLiteral("select email_status, sms_status from bookings where id = '%1'").arg(bookingId)).value(0);
    return Json{{"email_status", row.value(0).toStdString()}, {"sms_status", row.value(1).toStdString()}};
}

// The rows are gathered into one JSON text by the database. json_agg over no rows is NULL, so
// coalesce turns that into an empty array. Logs with equal times are ordered by attempt.
Json ConfirmationFixture::emailLogs(const QString& bookingId) const {
    const QString rows = value(QStringLiteral("select coalesce(json_agg(json_build_object('recipient', recipient, 'subject', subject, "
                                              "'status', status, 'error_message', error_message, 'attempt', attempt, "
                                              "'sent', sent_at is not null) order by created_at, attempt), '[]')::text "
                                              "from email_logs where booking_id = '%1'")
                                   .arg(bookingId));
    return Json::parse(rows.toStdString(), nullptr, false);
}

// Looked up once for each e-mail and then kept, since bookings and calls ask for the same few
// users again and again.
QString ConfirmationFixture::userId(const QString& email) {
    if (!m_users.contains(email)) {
        m_users.insert(email, value(QStringLiteral("select id from profiles where email = %1").arg(literal(email))));
    }
    return m_users.value(email);
}

// Signs the caller's token with the gateway's own key instead of signing in, so a profile is
// enough and no password is needed. The token lasts an hour by the fixture's clock: issued at
// 1000, it expires at 4600.
Reply ConfirmationFixture::invoke(const Json& body, const QString& callerEmail) {
    const qint64 now = clock.now().toSecsSinceEpoch();
    const QByteArray token = gateway::Jwt::sign(Json{{"sub", userId(callerEmail).toStdString()}, {"role", "authenticated"},
                                                     {"aud", "authenticated"}, {"iat", now}, {"exp", now + 3600}},
                                                gateway.authenticator().keys().signingKey());
    QNetworkRequest request(QUrl(gateway.url().toString() + QStringLiteral("/functions/v1/send-booking-confirmation")));
    request.setRawHeader("apikey", gateway.anonKey());
    request.setRawHeader("Authorization", "Bearer " + token);
    request.setRawHeader("Content-Type", "application/json");
    return awaitReply(m_network.post(request, QByteArray::fromStdString(body.dump())));
}

Json ConfirmationFixture::standInMessages() {
    const QUrl url(qEnvironmentVariable("ZELMO_TELEPHONY_CONTROL_URL") + QStringLiteral("/messages"));
    return awaitReply(m_network.get(QNetworkRequest(url))).json();
}

// Sends the given JSON as it stands and waits for the answer, so the request is over before the
// test goes on to trigger messages.
void ConfirmationFixture::scriptStandInStatuses(const QByteArray& statuses) {
    QNetworkRequest request(QUrl(qEnvironmentVariable("ZELMO_TELEPHONY_CONTROL_URL") + QStringLiteral("/message_statuses")));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    awaitReply(m_network.post(request, statuses));
}

}  // namespace zelmo::backend_tests
