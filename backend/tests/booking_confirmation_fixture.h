#pragma once

#include "backend_client.h"
#include "in_process_gateway.h"
#include "mail_capture_process.h"

#include "bookings/confirmation_store.h"
#include "db/pg_connection.h"
#include "mail/smtp_mailer.h"
#include "outbound/provider_http_client.h"
#include "secrets/secret_store.h"

#include <base/manual_clock.h>

#include <QHash>
#include <QNetworkAccessManager>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace zelmo::backend_tests {

// "send-booking-confirmation" on a gateway inside the test, over the test database: mail goes to a
// capture server of the test's own (STARTTLS and TLS ports, AUTH against kSmtpPassword, its
// certificate trusted as the extra CA) with short time limits, and SMS to the running backend's
// telephony stand-in. The mail settings row is pointed at the capture server and put back afterwards;
// the categories, templates and bookings made here are removed.
class ConfirmationFixture {
public:
    static constexpr const char* kSmtpPassword = "capture-pw-5150";
    static constexpr const char* kSmtpLogin = "desk-login";

    ConfirmationFixture();
    ~ConfirmationFixture();

    // The running backend with its telephony stand-in.
    static bool available();

    // Points the settings row at 127.0.0.1:`port` with `encryption` ("tls", "ssl", "none").
    void useMailServer(int port, const QString& encryption, bool active = true) const;
    void setSmtpPassword(const std::optional<QByteArray>& value) const;

    // A new booking category (its id), with an active e-mail template (copies to cc@ and bcc@) and an
    // active SMS template when asked.
    QString category(bool emailTemplate, bool smsTemplate);
    // Adds text to the end of the category's e-mail body and SMS body.
    void appendToTemplates(const QString& categoryId, const QString& emailTail, const QString& smsTail) const;
    // Adds a file to the category's e-mail template: its bytes in the bucket "email-attachments" as
    // the storage service keeps them, and its row.
    void attach(const QString& categoryId, const QString& fileName, const QString& mimeType, const QByteArray& bytes);
    // Where the in-process gateway's storage keeps object files.
    QString storageDir() const { return gateway.stateDir() + QStringLiteral("/storage"); }
    // A booking of `agentEmail`'s user in `categoryId`, confirmed unless `columns` ("col = value" SQL
    // assignments) say otherwise.
    QString booking(const QString& categoryId, const QString& agentEmail, const QString& columns = {});
    // {"email_status", "sms_status"} of a booking; its e-mail log rows, oldest first.
    Json states(const QString& bookingId) const;
    Json emailLogs(const QString& bookingId) const;

    // Takes the company's unassigned numbers out of service until resumed (or the fixture goes).
    void pauseCompanyNumbers() const;
    void resumeCompanyNumbers() const;

    Reply invoke(const Json& body, const QString& callerEmail);
    // The stand-in's record of sent messages, and the answers to its next sends.
    Json standInMessages();
    void scriptStandInStatuses(const QByteArray& statuses);

    QString userId(const QString& email);
    QString value(const QString& query) const { return owner.sql(query).value(0).value(0); }

    ManualClock clock;
    BackendClient owner;
    gateway_testing::InProcessGateway gateway{clock};
    gateway::PgConnection db;
    gateway::SecretStore secrets{gateway.stateDir()};
    MailCaptureProcess capture{{kSmtpPassword, false}};
    gateway::ProviderHttpClient provider;
    gateway::SmtpMailer mailer;
    gateway::ConfirmationStore store{db, storageDir()};

private:
    void writeSecret(const char* name, const std::optional<QByteArray>& value) const;

    QNetworkAccessManager m_network;
    QString m_savedSettings;
    QString m_startedAt;
    QHash<QString, QString> m_users;
    QStringList m_categories;
    QStringList m_bookings;
};

// A test of "send-booking-confirmation": skipped without the running backend and its telephony
// stand-in; mail goes to the fixture's capture server over STARTTLS.
class ConfirmationTest : public ::testing::Test {
protected:
    static inline const QString kAgent = QStringLiteral("agent@zelmo.local");
    static inline const QString kAdmin = QStringLiteral("admin@zelmo.local");
    static inline const QString kSuperAdmin = QStringLiteral("super-admin@zelmo.local");

    void SetUp() override {
        if (!ConfirmationFixture::available()) {
            GTEST_SKIP() << "needs the running backend with its telephony stand-in (source backend/run's env)";
        }
        fixture = std::make_unique<ConfirmationFixture>();
        ASSERT_TRUE(fixture->capture.running());
        fixture->useMailServer(fixture->capture.port(), QStringLiteral("tls"));
    }

    std::unique_ptr<ConfirmationFixture> fixture;
};

}  // namespace zelmo::backend_tests
