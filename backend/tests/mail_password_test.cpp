// The mail password against the running backend: a recognisable value goes out as the login of test
// mails that are taken, refused for a wrong password and sent to a server that is gone, and then is
// looked for everywhere else it could end up.
#include "backend_client.h"
#include "mail_capture_process.h"
#include "scoped_secret.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTcpServer>
#include <QUuid>

namespace zelmo::backend_tests {
namespace {

// A file that cannot be opened reads as empty.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below `dir` that holds `value`.
QStringList filesHolding(const QString& dir, const QByteArray& value) {
    QStringList found;
    // Hidden files are asked for by flag, since the iterator would otherwise pass over names that
    // begin with a dot.
    for (QDirIterator files(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); files.hasNext();) {
        const QString path = files.next();
        if (contents(path).contains(value)) {
            found << path;
        }
    }
    return found;
}

// Keeps the mail settings, sends one test mail for each of three servers, then searches the
// replies, the API, a database dump, the gateway's log and the capture folder for the password.
// The settings are put back at the end.
TEST(MailPasswordTest, ThePasswordOnlyEverReachesTheMailServersLogin) {
    if (!BackendClient::configured() || qEnvironmentVariableIsEmpty("ZELMO_MAIL_PORT")) {
        GTEST_SKIP() << "needs the running backend with its mail capture (source backend/run's env)";
    }
    BackendClient client;
    // Made anew for each run, so a match can only come from this one. Id128 gives 32 hex digits
    // without braces or dashes, so the value needs no escaping.
    const QByteArray password = "Smtp-Canary-" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    const ScopedSecret secret(QStringLiteral("SMTP_PASSWORD"), password);
    // The whole row as JSON text, from which the last statement restores the changed columns.
    const QString saved = client.sql(QStringLiteral("select row_to_json(s)::text from smtp_settings s")).value(0).value(0);
    // Read from the database's clock, so that it can be compared with created_at without a
    // difference between two clocks.
    const QString startedAt = client.sql(QStringLiteral("select now()::text")).value(0).value(0);
    // A capture server with the backend's certificate (so the gateway trusts it) that wants another password.
    const QString mailState = QFileInfo(qEnvironmentVariable("ZELMO_MAIL_CA_FILE")).path();
    // The fields in order: password, no stall, TLS on, certificate and key.
    MailCaptureProcess otherPassword({QByteArray("some-other-password"), false, true, mailState + QStringLiteral("/cert.pem"),
                                      mailState + QStringLiteral("/key.pem")});
    ASSERT_TRUE(otherPassword.running());
    QTcpServer closed;
    // The system picks a free port, which is noted and then closed again, so that a connection to
    // it finds no listener.
    closed.listen(QHostAddress::LocalHost);
    const int downPort = closed.serverPort();
    closed.close();

    const QByteArray token = client.token(QStringLiteral("super_admin"));
    const QByteArray body = QByteArray(R"({"test_recipient": ")") + client.email(QStringLiteral("super_admin")).toUtf8() +
                            R"(", "preview_category_id": null})";
    const auto useServer = [&](int port) {
        // There is no where clause: the update touches whatever rows the table has.
        client.sql(QStringLiteral("update smtp_settings set host = '127.0.0.1', port = %1, encryption = 'tls', "
                                  "username = 'zelmo-mail', is_active = true")
                       .arg(port));
    };
    struct Case {
        const char* what;
        int port;
        const char* answer;  // a part of the reply
    } const cases[] = {
        {"taken", qEnvironmentVariable("ZELMO_MAIL_PORT").toInt(), R"("status":"sent")"},
        {"wrong password", otherPassword.port(), "Login denied"},
        {"server gone", downPort, "did not take the message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The settings must change before the request, as the request itself names no server.
        useServer(c.port);
        const Reply reply = client.send("POST", QStringLiteral("/functions/v1/send-booking-confirmation"), body, {}, token);
        // Refused and failed mails also answer 200; what became of them stands in the body.
        EXPECT_EQ(reply.status, 200);
        EXPECT_TRUE(reply.body.contains(c.answer)) << reply.body.toStdString();
        EXPECT_FALSE(reply.body.contains(password));
    }
    // The app reads the settings and the log; neither holds it.
    for (const char* path : {"/rest/v1/smtp_settings?select=*", "/rest/v1/email_logs?select=*&order=created_at.desc&limit=100"}) {
        const Reply read = client.send("GET", QString::fromLatin1(path), {}, {}, token);
        EXPECT_EQ(read.status, 200);
        EXPECT_FALSE(read.body.contains(password)) << path;
    }
    // One row for each of the three cases, so failed attempts are logged as well as the one that
    // was sent.
    EXPECT_EQ(client.sql(QStringLiteral("select count(*) from email_logs where created_at >= '%1' and recipient = '%2'")
                             .arg(startedAt, client.email(QStringLiteral("super_admin"))))
                  .value(0)
                  .value(0),
              QStringLiteral("3"));

    // Reads the tables straight from the database, including those the two API reads above do not
    // cover.
    QProcess dump;
    dump.start(QStringLiteral("pg_dump"), {QStringLiteral("--data-only"), QStringLiteral("--dbname=") + client.db});
    ASSERT_TRUE(dump.waitForFinished(60000));
    const QByteArray data = dump.readAllStandardOutput();
    ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
    // Shows that the dump really holds the log table; an empty dump would pass the next check
    // without proving anything.
    EXPECT_TRUE(data.contains("COPY public.email_logs"));
    EXPECT_FALSE(data.contains(password));

    EXPECT_FALSE(contents(QDir(ScopedSecret::stateDir()).filePath(QStringLiteral("gateway.log"))).contains(password));
    // The capture servers record the login name, never the password.
    EXPECT_EQ(filesHolding(qEnvironmentVariable("ZELMO_MAIL_DIR"), password), QStringList());
    // The login was refused there, so no message may have been stored.
    EXPECT_TRUE(otherPassword.messages().empty());

    // Removes the rows of this run; the null booking_id keeps rows that belong to a booking.
    client.sql(QStringLiteral("delete from email_logs where created_at >= '%1' and booking_id is null").arg(startedAt));
    // json_populate_record turns the saved text back into a typed row. Single quotes are doubled
    // for the SQL literal, on a copy because replace() changes the string in place.
    client.sql(QStringLiteral("update smtp_settings s set (host, port, username, encryption, is_active) = "
                              "(select host, port, username, encryption, is_active from json_populate_record(null::smtp_settings, '%1'::json))")
                   .arg(QString(saved).replace(QLatin1Char('\''), QStringLiteral("''"))));
}

}  // namespace
}  // namespace zelmo::backend_tests
