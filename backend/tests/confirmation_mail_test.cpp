// The confirmation e-mail as a mail server receives it: each way of connecting (test mail), the
// booking's values in the headers and both bodies, copies, and files byte for byte.
#include "booking_confirmation_fixture.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QTcpServer>

#include <functional>
#include <memory>

namespace zelmo::backend_tests {
namespace {

using ConfirmationMailTest = ConfirmationTest;

// Sends one test mail per case. A case without an error text must land on its server with the
// expected encryption and login; the others must report their reason and leave no message behind.
TEST_F(ConfirmationMailTest, TestMailGoesOutEachWayOrSaysWhyNot) {
    ConfirmationFixture& f = *fixture;
    // The second and third servers exist to refuse what the fixture's own capture offers: this one
    // knows neither encryption nor login, the next one wants a login but offers no encryption to
    // send it over.
    MailCaptureProcess open({{}, false, false});          // no TLS, no login
    MailCaptureProcess wantsLogin({ConfirmationFixture::kSmtpPassword, false, false});  // no TLS, login required
    ASSERT_TRUE(open.running() && wantsLogin.running());
    // Listening briefly and closing again gives a port number the system had free, with nothing
    // answering on it.
    QTcpServer closed;
    closed.listen(QHostAddress::LocalHost);
    const int downPort = closed.serverPort();
    closed.close();

    // One way of connecting: how to set it up, where the mail should land, and what should be seen
    // of it. The server is null where no capture is involved, and its message count is then not
    // looked at.
    struct Case {
        const char* what;
        std::function<void()> arrange;
        MailCaptureProcess* server;  // where a sent message lands
        const char* tls = "";        // "": none expected; else any version
        const char* login = "";
        // A function and not a plain text, so that it is worked out in the loop, after the case
        // has been arranged.
        std::function<QString()> error = [] { return QString(); };  // a part of the "error" text; empty: sent
    };
    // The address as it appears in the error messages, which name the server that failed.
    const auto server = [](int port) { return QStringLiteral("127.0.0.1:%1").arg(port); };
    // Several cases use the same server under different settings, so the expected texts name the
    // reason where it can be told. Without encryption the login must not be sent: the open server
    // then takes the mail with no login, and the one that wants a login leads to an error.
    const Case cases[] = {
        {"STARTTLS with login", [&] { f.useMailServer(f.capture.port(), QStringLiteral("tls")); }, &f.capture, "TLS",
         ConfirmationFixture::kSmtpLogin},
        {"TLS from the start with login", [&] { f.useMailServer(f.capture.tlsPort(), QStringLiteral("ssl")); }, &f.capture, "TLS",
         ConfirmationFixture::kSmtpLogin},
        {"no encryption: the login stays home", [&] { f.useMailServer(open.port(), QStringLiteral("none")); }, &open},
        {"no encryption to a server that wants a login", [&] { f.useMailServer(wantsLogin.port(), QStringLiteral("none")); },
         &wantsLogin, "", "",
         [] { return QStringLiteral("The mail server requires sign-in, which is only sent over STARTTLS or SSL/TLS."); }},
        {"STARTTLS demanded of a server without it", [&] { f.useMailServer(open.port(), QStringLiteral("tls")); }, &open, "", "",
         [&] { return server(open.port()); }},
        {"wrong password", [&] { f.setSmtpPassword(QByteArray("not-the-password")); }, &f.capture, "", "",
         [&] { return server(f.capture.port()) + QStringLiteral(" did not take the message: Login denied"); }},
        {"server gone", [&] { f.useMailServer(downPort, QStringLiteral("tls")); }, nullptr, "", "",
         [&] { return QStringLiteral("The mail server ") + server(downPort); }},
        {"sending switched off", [&] { f.useMailServer(f.capture.port(), QStringLiteral("tls"), false); }, nullptr, "", "",
         [] { return QStringLiteral("Outgoing mail is switched off."); }},
        {"settings incomplete", [&] { f.owner.sql(QStringLiteral("update smtp_settings set host = ''")); }, nullptr, "", "",
         [] { return QStringLiteral("The SMTP settings are incomplete"); }},
        {"password secret missing", [&] { f.setSmtpPassword(std::nullopt); }, nullptr, "", "",
         [] { return QStringLiteral("The mail password (SMTP_PASSWORD) is not set."); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts again from working settings, because the round before may have emptied
        // the host, switched sending off or removed the password. arrange() then changes just the
        // point its case is about.
        f.useMailServer(f.capture.port(), QStringLiteral("tls"));
        f.setSmtpPassword(QByteArray(ConfirmationFixture::kSmtpPassword));
        c.arrange();
        // The captures keep the messages of earlier cases, so the count before sending is needed
        // to see what this case added.
        const size_t before = c.server ? c.server->messages().size() : 0;
        const Reply reply = f.invoke(Json{{"test_recipient", kSuperAdmin.toStdString()}, {"preview_category_id", nullptr}}, kSuperAdmin);
        // A mail that could not be sent also answers 200; the failure is told in the "error" field
        // of the body.
        EXPECT_EQ(reply.status, 200);
        // Holds for failures too: the password must not turn up in the answer, not even as part of
        // an error message.
        EXPECT_FALSE(reply.body.contains(ConfirmationFixture::kSmtpPassword));
        const QString error = c.error();
        if (!error.isEmpty()) {
            // Just a part is compared, as the rest of the text can come from the mail library or
            // the system.
            EXPECT_NE(text(reply.json(), "error").find(error.toStdString()), std::string::npos) << reply.json().dump();
            if (c.server) {
                // A server that was reached but refused, or was refused, must not have taken a
                // message.
                EXPECT_EQ(c.server->messages().size(), before);
            }
            continue;
        }
        EXPECT_EQ(reply.json(), (Json{{"status", "sent"}}));
        const Json messages = c.server->messages();
        ASSERT_EQ(messages.size(), before + 1);
        // The newest message is the last one, and the check above makes sure that it belongs to
        // this case.
        const Json& mail = messages.back();
        EXPECT_EQ(mail["rcpt_to"], Json{kSuperAdmin.toStdString()});
        // The capture reports the TLS version, of which the first three letters are compared:
        // "TLSv1.3" counts as "TLS". Without encryption the field is no string, which becomes the
        // empty text the case expects.
        EXPECT_EQ(mail["tls"].is_string() ? mail["tls"].get<std::string>().substr(0, 3) : std::string(), c.tls);
        // Empty when the mail came without a login, which is what the open server must see.
        EXPECT_EQ(mail["auth_login"].is_string() ? mail["auth_login"].get<std::string>() : std::string(), c.login);
    }
    // Test mails are logged like any other attempt, and no row holds the password.
    EXPECT_EQ(f.value(QStringLiteral("select count(*) from email_logs where booking_id is null and recipient = '%1' "
                                     "and error_message like '%%2%'")
                          .arg(kSuperAdmin, QLatin1String(ConfirmationFixture::kSmtpPassword))),
              QStringLiteral("0"));
}

// Sends one booking's e-mail whose values hold quotes, markup, a line break and letters outside
// ASCII, and follows them through envelope, headers, both bodies, files and log. At the end one
// file is removed from storage and the sending repeated.
TEST_F(ConfirmationMailTest, BookingValuesStayTextAndFilesArriveByteForByte) {
    ConfirmationFixture& f = *fixture;
    const QString category = f.category(true, false);
    // One placeholder is written with spaces inside the braces and one without; both must be
    // filled. The accent and the dash make an encoded subject necessary.
    f.owner.sql(QStringLiteral("update email_templates set subject = 'Réservation {{ booking_reference }} – {{name}}', "
                               "cc = '[\"cc@zelmo.local\", \"desk@zelmo.local\"]' where category_id = '%1'")
                    .arg(category));
    QByteArray brochure;
    for (int i = 0; i < 300000; ++i) {
        // Adding i / 7 keeps the bytes from repeating every 256, so a lost or swapped block would
        // change the digest.
        brochure += char((i * 131 + i / 7) % 256);
    }
    // The line holding a single dot would end an SMTP message if it were sent as it is. The line
    // ends are mixed on purpose as well: "\r\n" and a bare "\n" must both come back unchanged.
    const QByteArray plan = "line one\r\n.\r\nline three\n";
    f.attach(category, QStringLiteral("Brochure – été 2026.pdf"), QStringLiteral("application/pdf"), brochure);
    f.attach(category, QStringLiteral("plan \"final\".txt"), QStringLiteral("text/plain"), plan);
    // In an E'' string \r\n is a real line break, so the name has a second line that looks like a
    // Bcc header. It must stay part of the name.
    const QString id = f.booking(category, kAgent, QStringLiteral("name = E'Cory \"C\" <b>Halvey</b> & Co\\r\\nBcc: spy@example.com'"));
    const std::string reference = f.value(QStringLiteral("select reference from bookings where id = '%1'").arg(id)).toStdString();

    const Reply reply = f.invoke(Json{{"booking_id", id.toStdString()}, {"skip_sms", true}}, kAdmin);
    ASSERT_EQ(reply.status, 200) << reply.body.toStdString();
    // The detail is null when the mail was sent; the last part of the test sees it filled.
    EXPECT_EQ(reply.json()["email"], (Json{{"status", "sent"}, {"detail", nullptr}}));

    const Json messages = f.capture.messages();
    ASSERT_EQ(messages.size(), 1u);
    const Json& mail = messages[0];
    // The envelope holds the customer, both copies and the blind copy, but not the address from
    // the second line of the name.
    EXPECT_EQ(mail["rcpt_to"], (Json{"corwin@example.com", "cc@zelmo.local", "desk@zelmo.local", "bcc@zelmo.local"}));
    EXPECT_EQ(mail["headers"]["Cc"], "cc@zelmo.local, desk@zelmo.local");
    // The line break in the name has become a single space, both in the subject and in the bodies.
    const std::string name = "Cory \"C\" <b>Halvey</b> & Co Bcc: spy@example.com";
    EXPECT_EQ(mail["headers"]["Subject"], "Réservation " + reference + " – " + name);
    // The capture's own X-Capture-* lines come first and show the envelope; the message follows.
    QByteArray raw = f.capture.rawMessages().value(0);
    // Cuts one line per round, up to and including its "\r\n", until the message itself begins.
    while (raw.startsWith("X-Capture-")) {
        raw = raw.mid(raw.indexOf("\r\n") + 2);
    }
    // The header ends at the first empty line. The + 2 keeps the line end of the last header, so
    // each header line in head is complete.
    const QByteArray head = raw.left(raw.indexOf("\r\n\r\n") + 2);
    EXPECT_FALSE(head.contains("\nBcc:"));
    // The blind copy's address was in the envelope, but the message the others receive must not
    // show it anywhere.
    EXPECT_FALSE(raw.contains("bcc@zelmo.local"));
    // The subject is encoded words on folded lines: nothing of the value starts a line of its own.
    const qsizetype subject = head.indexOf("\r\nSubject: ");
    // Takes the text from "Subject:" to just before Message-ID, the next header the test expects.
    // The + 2 skips the line break the search began with, and the - 2 takes the same two
    // characters off the length.
    const QByteArray subjectLines = head.mid(subject + 2, head.indexOf("\r\nMessage-ID:") - subject - 2);
    for (const QByteArray& line : subjectLines.split('\n')) {
        // The first line carries the header's name, and each further one starts with a space,
        // which marks it as a continuation.
        EXPECT_TRUE(line.startsWith("Subject: =?UTF-8?B?") || line.startsWith(" =?UTF-8?B?")) << line.toStdString();
    }

    const Json& parts = mail["parts"];
    // Plain text, HTML and the two files, in that order; the indexes below rely on it.
    ASSERT_EQ(parts.size(), 4u) << parts.dump();
    EXPECT_EQ(parts[0]["content_type"], "text/plain");
    // Position 0 means that the body starts with this text. In the plain body the quotes and angle
    // brackets of the name stay as typed.
    EXPECT_EQ(text(parts[0], "text").find("Dear " + name + ", see you August 1, 2026 at 1:30 PM EST."), 0u) << parts[0].dump();
    EXPECT_EQ(parts[1]["content_type"], "text/html");
    // The same name in the HTML body is escaped, so <b> shows as text and does not turn bold.
    EXPECT_EQ(text(parts[1], "text").find("<p>Dear Cory &quot;C&quot; &lt;b&gt;Halvey&lt;/b&gt; &amp; Co Bcc: spy@example.com, see you"),
              0u)
        << parts[1].dump();
    // The bytes are held by reference to brochure and plan above, so the list makes no copy of
    // them.
    const struct {
        const char* name;
        const char* type;
        const QByteArray& bytes;
    } files[] = {{"Brochure – été 2026.pdf", "application/pdf", brochure}, {"plan \"final\".txt", "text/plain", plan}};
    for (int i = 0; i < 2; ++i) {
        // The files follow the two bodies, so files[0] is compared with parts[2] and files[1] with
        // parts[3].
        const Json& part = parts[size_t(i) + 2];
        EXPECT_EQ(part["filename"], files[i].name);
        EXPECT_EQ(part["content_type"], files[i].type);
        EXPECT_EQ(part["size"], files[i].bytes.size());
        // The capture gives size and digest in place of the content. Equal SHA-256 digests show
        // that the bytes arrived unchanged.
        EXPECT_EQ(part["sha256"], QCryptographicHash::hash(files[i].bytes, QCryptographicHash::Sha256).toHex().toStdString());
    }
    const Json logs = f.emailLogs(id);
    ASSERT_EQ(logs.size(), 1u);
    // The log keeps the subject as readable text, not in the encoded form of the header.
    EXPECT_EQ(logs[0]["subject"], "Réservation " + reference + " – " + name);
    EXPECT_EQ(logs[0]["attempt"], 1);

    // A file gone from storage stops the e-mail rather than sending it without the file.
    f.owner.sql(QStringLiteral("delete from storage.objects where bucket_id = 'email-attachments' and name = "
                               "(select file_path from email_attachments a join email_templates t on t.id = a.template_id "
                               "where t.category_id = '%1' and a.file_name like 'plan%')")
                    .arg(category));
    const Reply missing = f.invoke(Json{{"booking_id", id.toStdString()}, {"skip_sms", true}}, kAdmin);
    // The error names the file by its display name, with the quotes inside it left as they are.
    EXPECT_EQ(missing.json()["email"], (Json{{"status", "failed"}, {"detail", "The attachment \"plan \"final\".txt\" is missing from storage."}}));
    // Still the one message from before: the intact brochure was not sent on its own.
    EXPECT_EQ(f.capture.messages().size(), 1u);
    // The booking now shows the latest attempt, although the first mail did go out.
    EXPECT_EQ(f.states(id)["email_status"], "failed");
}

}  // namespace
}  // namespace zelmo::backend_tests
