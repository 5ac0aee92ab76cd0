// Message text, the transfer plan from the settings, and a real transfer to the local capture server.
#include "mail/mail_error.h"
#include "mail/mime_message.h"
#include "mail/smtp_transfer.h"

#include <testing/event_loop.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

using namespace zelmo::gateway;
using zelmo::testing::pumpUntil;

namespace {

const QDateTime kNow(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);

SmtpSettings loopbackSettings(int port = 2525) {
    return SmtpSettings{QStringLiteral("127.0.0.1"), port, QString(), QStringLiteral("none"), QStringLiteral("Zelmo"),
                        QStringLiteral("no-reply@zelmo.local"), QString(), true};
}

TEST(MimeMessageTest, HeaderValuesCannotAddHeaders) {
    const MailMessage message{QStringLiteral("agent@zelmo.local"), QStringLiteral("Hello\r\nBcc: victim@example.com"),
                              QStringLiteral("Body\r\n.\r\nline")};
    const QByteArray text = MimeMessage::compose(QStringLiteral("Desk \"A\"\r\nX-Evil: 1"), QStringLiteral("desk@zelmo.local"),
                                                 {}, message, kNow);
    const QByteArray head = text.left(text.indexOf("\r\n\r\n") + 2);
    EXPECT_TRUE(head.contains("Date: Wed, 04 Mar 2026 05:06:07 +0000\r\n"));
    EXPECT_TRUE(head.contains("Subject: Hello Bcc: victim@example.com\r\n"));
    EXPECT_TRUE(head.contains("From: \"Desk \\\"A\\\" X-Evil: 1\" <desk@zelmo.local>\r\n"));
    EXPECT_FALSE(head.contains("\r\nBcc:"));
    EXPECT_FALSE(head.contains("\r\nX-Evil:"));
    EXPECT_EQ(QByteArray::fromBase64(text.mid(text.indexOf("\r\n\r\n") + 4)), "Body\r\n.\r\nline");

    for (const char* bad : {"a@b.c\r\nRCPT TO:<x@y.z>", "a b@c.d", "<a@b.c>", "nobody", "a@b.c,d@e.f"}) {
        EXPECT_FALSE(MimeMessage::isPlainAddress(QString::fromLatin1(bad))) << bad;
        EXPECT_THROW(MimeMessage::compose({}, QStringLiteral("desk@zelmo.local"), {}, MailMessage{QString::fromLatin1(bad)}, kNow),
                     MailError);
    }
}

TEST(MimeMessageTest, TextOutsideAsciiIsEncodedInWordsOfLegalLength) {
    const QString subject = QStringLiteral("Réinitialisation du mot de passe — code à usage unique pour votre compte Zelmo");
    const QByteArray text = MimeMessage::compose(QStringLiteral("Zélmo"), QStringLiteral("desk@zelmo.local"), {},
                                                 MailMessage{QStringLiteral("a@zelmo.local"), subject, QStringLiteral("é")}, kNow);
    const QByteArray head = text.left(text.indexOf("\r\n\r\n"));
    EXPECT_TRUE(head.contains("From: =?UTF-8?B?WsOpbG1v?= <desk@zelmo.local>"));
    for (const QByteArray& line : head.split('\n')) {
        EXPECT_LE(line.size(), 78) << line.toStdString();
    }
    QString decoded;
    const qsizetype start = head.indexOf("Subject: ") + 9;
    for (const QByteArray& word : head.mid(start, head.indexOf("\r\nMessage-ID") - start).split('\n')) {
        const QByteArray trimmed = word.trimmed();
        decoded += QString::fromUtf8(QByteArray::fromBase64(trimmed.mid(10, trimmed.size() - 12)));
    }
    EXPECT_EQ(decoded, subject);
}

TEST(MimeMessageTest, CopiesAreAddressedButBlindCopiesStayInTheEnvelope) {
    MailMessage message{QStringLiteral("client@example.com"), QStringLiteral("Booked")};
    message.html = QStringLiteral("<p>See you</p>");
    message.cc = {QStringLiteral("desk@zelmo.local"), QStringLiteral("boss@zelmo.local")};
    message.bcc = {QStringLiteral("archive@zelmo.local")};
    const QByteArray text = MimeMessage::compose({}, QStringLiteral("desk@zelmo.local"), {}, message, kNow);
    const QByteArray head = text.left(text.indexOf("\r\n\r\n") + 2);
    EXPECT_TRUE(head.contains("\r\nCc: desk@zelmo.local, boss@zelmo.local\r\n"));
    EXPECT_TRUE(head.contains("Content-Type: text/html; charset=utf-8\r\n"));
    EXPECT_FALSE(text.contains("archive@zelmo.local"));
    EXPECT_EQ(QByteArray::fromBase64(text.mid(text.indexOf("\r\n\r\n") + 4)), "<p>See you</p>");

    SmtpSettings settings = loopbackSettings();
    const SmtpTransfer transfer = SmtpTransfer::plan(settings, {}, message, kNow);
    EXPECT_EQ(transfer.recipients, (QList<QByteArray>{"<client@example.com>", "<desk@zelmo.local>", "<boss@zelmo.local>",
                                                      "<archive@zelmo.local>"}));

    message.bcc = {QStringLiteral("archive@zelmo.local\r\nRCPT TO:<spy@example.com>")};
    EXPECT_THROW(MimeMessage::compose({}, QStringLiteral("desk@zelmo.local"), {}, message, kNow), MailError);
    // Settings that leave nothing to try are told apart from attempts that failed.
    settings.isActive = false;
    try {
        SmtpTransfer::plan(settings, {}, MailMessage{QStringLiteral("a@zelmo.local")}, kNow);
        ADD_FAILURE() << "sending switched off was planned";
    } catch (const MailError& error) {
        EXPECT_TRUE(error.wasNotAttempted());
    }
}

TEST(SmtpTransferTest, EncryptionAndHostDecideHowItIsSent) {
    const MailMessage message{QStringLiteral("a@zelmo.local"), QStringLiteral("s"), QStringLiteral("t")};
    struct Case {
        const char* what;
        QString host;
        QString encryption;
        QString username;
        std::optional<QByteArray> password;
        bool active;
        const char* url;  // nullptr: refused
        bool startTls;
    };
    const Case cases[] = {
        {"STARTTLS", QStringLiteral("mail.example.com"), QStringLiteral("tls"), {}, {}, true, "smtp://mail.example.com:2525", true},
        {"TLS from the start", QStringLiteral("mail.example.com"), QStringLiteral("ssl"), {}, {}, true, "smtps://mail.example.com:2525", false},
        {"plain to loopback", QStringLiteral("127.0.0.1"), QStringLiteral("none"), {}, {}, true, "smtp://127.0.0.1:2525", false},
        {"plain to localhost", QStringLiteral("localhost"), QStringLiteral("none"), {}, {}, true, "smtp://localhost:2525", false},
        {"IPv6 loopback", QStringLiteral("::1"), QStringLiteral("none"), {}, {}, true, "smtp://[::1]:2525", false},
        {"plain elsewhere", QStringLiteral("mail.example.com"), QStringLiteral("none"), {}, {}, true, nullptr, false},
        {"unknown encryption", QStringLiteral("mail.example.com"), QStringLiteral("starttls"), {}, {}, true, nullptr, false},
        {"host reshaping the URL", QStringLiteral("evil.example/x?y"), QStringLiteral("tls"), {}, {}, true, nullptr, false},
        {"host with credentials", QStringLiteral("u:p@mail.example.com"), QStringLiteral("tls"), {}, {}, true, nullptr, false},
        {"switched off", QStringLiteral("mail.example.com"), QStringLiteral("tls"), {}, {}, false, nullptr, false},
        {"no host", QString(), QStringLiteral("tls"), {}, {}, true, nullptr, false},
        {"login without password", QStringLiteral("mail.example.com"), QStringLiteral("tls"), QStringLiteral("desk"), {}, true, nullptr, false},
        {"login with password", QStringLiteral("mail.example.com"), QStringLiteral("tls"), QStringLiteral("desk"), QByteArray("pw"), true,
         "smtp://mail.example.com:2525", true},
    };
    for (const Case& c : cases) {
        SmtpSettings settings = loopbackSettings();
        settings.host = c.host;
        settings.encryption = c.encryption;
        settings.username = c.username;
        settings.isActive = c.active;
        if (c.url == nullptr) {
            EXPECT_THROW(SmtpTransfer::plan(settings, c.password, message, kNow), MailError) << c.what;
            continue;
        }
        const SmtpTransfer transfer = SmtpTransfer::plan(settings, c.password, message, kNow);
        EXPECT_EQ(transfer.url, c.url) << c.what;
        EXPECT_EQ(transfer.startTls, c.startTls) << c.what;
        EXPECT_EQ(transfer.password, c.password.value_or(QByteArray())) << c.what;
    }
}

TEST(SmtpTransferTest, AMessageReachesTheCaptureServerWithLogin) {
    QTemporaryDir dir;
    const QString portFile = dir.filePath(QStringLiteral("port"));
    const QString mailDir = dir.filePath(QStringLiteral("mail"));
    QProcess capture;
    capture.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(ZELMO_MAIL_CAPTURE), QStringLiteral("--port-file"), portFile, QStringLiteral("--dir"), mailDir});
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(portFile); })) << capture.readAllStandardError().toStdString();
    QFile port(portFile);
    ASSERT_TRUE(port.open(QIODevice::ReadOnly));

    SmtpSettings settings = loopbackSettings(port.readAll().toInt());
    settings.username = QStringLiteral("desk-login");
    const SmtpTransfer transfer = SmtpTransfer::plan(
        settings, QByteArray("capture-pw"),
        MailMessage{QStringLiteral("agent@zelmo.local"), QStringLiteral("Code é"), QStringLiteral("Your code is 123456.")}, kNow);
    // The transfer blocks, so it runs off the event loop as the mailer does it.
    QFuture<QString> sent = QtConcurrent::run([&transfer] { return transfer.perform(); });
    ASSERT_TRUE(pumpUntil([&] { return sent.isFinished(); }));
    EXPECT_EQ(sent.result(), QString());

    const QStringList files = QDir(mailDir).entryList({QStringLiteral("*.eml")}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile eml(QDir(mailDir).filePath(files.first()));
    ASSERT_TRUE(eml.open(QIODevice::ReadOnly));
    const QByteArray saved = eml.readAll();
    EXPECT_TRUE(saved.contains("X-Capture-Rcpt-To: agent@zelmo.local\r\n"));
    EXPECT_TRUE(saved.contains("X-Capture-Auth-Login: desk-login\r\n"));
    EXPECT_TRUE(saved.contains("From: \"Zelmo\" <no-reply@zelmo.local>\r\n"));
    EXPECT_FALSE(saved.contains("capture-pw"));
    EXPECT_EQ(QByteArray::fromBase64(saved.mid(saved.indexOf("\r\n\r\n") + 4)), "Your code is 123456.");

    capture.terminate();
    ASSERT_TRUE(capture.waitForFinished(5000));
    EXPECT_EQ(capture.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(capture.exitCode(), 0);
}

}  // namespace
