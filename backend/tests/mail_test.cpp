// Message text, the transfer plan from the settings, and a real transfer to the local capture server.
#include "mail/html_text.h"
#include "mail/mail_error.h"
#include "mail/mime_header.h"
#include "mail/mime_message.h"
#include "mail/smtp_transfer.h"

#include <testing/event_loop.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

using namespace zelmo::gateway;
using zelmo::testing::pumpUntil;

namespace {

// A fixed time lets the Date header be compared word for word.
const QDateTime kNow(QDate(2026, 3, 4), QTime(5, 6, 7), Qt::UTC);

// Settings that plan() accepts as they are: active, without encryption to loopback, and without a
// login. The tests change single fields from here.
SmtpSettings loopbackSettings(int port = 2525) {
    return SmtpSettings{QStringLiteral("127.0.0.1"), port, QString(), QStringLiteral("none"), QStringLiteral("Zelmo"),
                        QStringLiteral("no-reply@zelmo.local"), QString(), true};
}

// The leaf parts of a MIME entity in order: each one's header lines and its base64 content decoded.
struct Leaf {
    QByteArray head;
    QByteArray content;
};

// Walks a MIME entity by recursion: a multipart body is cut at its boundary and each piece goes
// through here again, so nested multiparts come out as one flat list. Anything else is a leaf.
// Content is decoded as base64 whatever its headers say, which fits as long as the parts are
// encoded that way.
QList<Leaf> leaves(const QByteArray& entity) {
    const qsizetype split = entity.indexOf("\r\n\r\n");
    // The 2 keeps the line end of the last header, so that checks can match whole lines; the 4
    // below skips the blank line too.
    const QByteArray head = entity.left(split + 2);
    const QByteArray body = entity.mid(split + 4);
    // The \s+ also matches a line break, as the boundary may stand on a folded line of its own.
    static const QRegularExpression boundary(QStringLiteral("Content-Type: multipart/[a-z]+;\\s+boundary=\"([^\"]+)\""));
    const QRegularExpressionMatch match = boundary.match(QString::fromLatin1(head));
    if (!match.hasMatch()) {
        return {{head, QByteArray::fromBase64(body)}};
    }
    const QByteArray delimiter = "--" + match.captured(1).toLatin1();
    // The closing delimiter carries two more dashes. Without this bound the loop could not tell
    // the end from another part.
    const qsizetype end = body.indexOf(delimiter + "--\r\n");
    QList<Leaf> found;
    // `at` moves from delimiter to delimiter. With boundary "b" the delimiter "--b" has 3
    // characters and its line end 2, so a part starts at at + 5 and runs up to the next "--b". The
    // line break before that stays in the piece, and the base64 decoder skips it.
    for (qsizetype at = body.indexOf(delimiter + "\r\n"); at >= 0 && at < end;) {
        const qsizetype start = at + delimiter.size() + 2;
        at = body.indexOf(delimiter, start);
        found += leaves(body.mid(start, at - start));
    }
    return found;
}

QByteArray headOf(const QByteArray& text) {
    return text.left(text.indexOf("\r\n\r\n") + 2);
}

// Line breaks in a subject or sender name are folded into a space, while in an address they make
// compose() throw.
TEST(MimeMessageTest, HeaderValuesCannotAddHeaders) {
    const MailMessage message{QStringLiteral("agent@zelmo.local"), QStringLiteral("Hello\r\nBcc: victim@example.com"),
                              QStringLiteral("Body\r\n.\r\nline")};
    const QByteArray text = MimeMessage::compose(QStringLiteral("Desk \"A\"\r\nX-Evil: 1"), QStringLiteral("desk@zelmo.local"),
                                                 {}, message, kNow);
    const QByteArray head = text.left(text.indexOf("\r\n\r\n") + 2);
    EXPECT_TRUE(head.contains("Date: Wed, 04 Mar 2026 05:06:07 +0000\r\n"));
    // The CR LF pair becomes one space, so the text after it stays inside the subject.
    EXPECT_TRUE(head.contains("Subject: Hello Bcc: victim@example.com\r\n"));
    EXPECT_TRUE(head.contains("From: \"Desk \\\"A\\\" X-Evil: 1\" <desk@zelmo.local>\r\n"));
    EXPECT_FALSE(head.contains("\r\nBcc:"));
    EXPECT_FALSE(head.contains("\r\nX-Evil:"));
    // A line with a lone dot ends the message in SMTP. In base64 no such line can arise, and the
    // body still decodes to the same bytes.
    EXPECT_EQ(QByteArray::fromBase64(text.mid(text.indexOf("\r\n\r\n") + 4)), "Body\r\n.\r\nline");

    // Each entry breaks the rule in its own way: line breaks, spaces, brackets, no @, two
    // addresses, a quoted local part, a domain without a dot, a label starting with a dash,
    // letters outside ASCII, a display name, and nothing at all.
    for (const char* bad : {"a@b.c\r\nRCPT TO:<x@y.z>", "a@b.c\n", "a@b.c\r", "a b@c.d", "<a@b.c>", "nobody", "a@b.c,d@e.f",
                            "\"x\"@b.c", "a@b", "a@-b.c", "\xc3\xa9@b.c", "Desk <a@b.c>", ""}) {
        EXPECT_FALSE(MimeMessage::isPlainAddress(QString::fromUtf8(bad))) << bad;
        // compose() has to refuse on its own, without relying on callers to ask isPlainAddress()
        // first.
        EXPECT_THROW(MimeMessage::compose({}, QStringLiteral("desk@zelmo.local"), {}, MailMessage{QString::fromUtf8(bad)}, kNow),
                     MailError);
    }
    for (const char* good : {"a@b.co", "first.last+tag@mail.example.com", "o'neil@example.ie", "x_y-z@a-b.example"}) {
        EXPECT_TRUE(MimeMessage::isPlainAddress(QString::fromLatin1(good))) << good;
    }
    // Every address of the message is held to the rule, and the failure names which one.
    MailMessage copies{QStringLiteral("a@zelmo.local")};
    // The first copy is valid, so the check has to go on past it to find the second.
    copies.cc = {QStringLiteral("ok@zelmo.local"), QStringLiteral("Boss <boss@zelmo.local>")};
    try {
        MimeMessage::compose({}, QStringLiteral("desk@zelmo.local"), {}, copies, kNow);
        ADD_FAILURE() << "a cc with a display name was composed";
    } catch (const MailError& error) {
        EXPECT_TRUE(error.message().contains(QLatin1String("cc"))) << error.message().toStdString();
    }
    // The third argument is an address as well and is held to the same rule.
    EXPECT_THROW(MimeMessage::compose({}, QStringLiteral("desk@zelmo.local"), QStringLiteral("r@zelmo.local\r\nX: 1"),
                                      MailMessage{QStringLiteral("a@zelmo.local")}, kNow),
                 MailError);
}

TEST(MimeHeaderTest, ParametersAndTypesStayInsideTheirHeader) {
    struct Case {
        const char* value;
        const char* expected;
    } const parameters[] = {
        {"report.pdf", ";\r\n filename=\"report.pdf\""},
        {"a\"b\\c.pdf", ";\r\n filename*=UTF-8''a%22b%5Cc.pdf"},
        {"Broch\xc3\xbcre 2026 (\xc3\xa9t\xc3\xa9).pdf", ";\r\n filename*=UTF-8''Broch%C3%BCre%202026%20%28%C3%A9t%C3%A9%29.pdf"},
        {"two\r\nlines;x=y.txt", ";\r\n filename=\"two lines;x=y.txt\""},
    };
    // A plain ASCII value is quoted as it stands. A quote, a backslash or a letter outside ASCII
    // switches to the filename*=UTF-8'' form with percent encoding, where a space becomes %20. A
    // line break turns into a space first, and the semicolon and equals sign do no harm inside
    // quotes.
    for (const Case& c : parameters) {
        EXPECT_EQ(MimeHeader::parameter("filename", QString::fromUtf8(c.value)), QByteArray(c.expected)) << c.value;
    }
    // A long name is split into numbered pieces on lines of their own, never inside a %XX.
    const QString longName = QString(40, QChar(0x0436)) + QStringLiteral(".pdf");
    const QByteArray pieces = MimeHeader::parameter("filename", longName);
    QByteArray joined;
    int number = 0;
    for (const QByteArray& line : pieces.split('\n')) {
        // Splitting at LF leaves the CR on the lines before the last, where it counts towards the
        // 78.
        EXPECT_LE(line.size(), 78);
        const QByteArray piece = line.trimmed();
        // The value opens with a semicolon and a line break, so the first line holds nothing else.
        if (piece == ";") {
            continue;
        }
        // Numbers start at 0 and must have no gap: filename*0*=, filename*1*= and so on.
        const QByteArray prefix = "filename*" + QByteArray::number(number++) + "*=";
        ASSERT_TRUE(piece.startsWith(prefix)) << piece.toStdString();
        // A semicolon at the end separates the pieces and is not part of the name.
        joined += piece.mid(prefix.size()).chopped(piece.endsWith(';') ? 1 : 0);
    }
    EXPECT_GT(number, 1);
    // The first 7 characters are the charset mark UTF-8'', which stands once, before the first
    // piece's text.
    EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(joined.mid(7))), longName);

    // Whatever is not exactly one type and one subtype falls back to the general binary type
    // instead of throwing, parameters included.
    for (const char* type : {"text/html\r\nX-Evil: 1", "application/pdf; name=x", "", "pdf", "a/b/c"}) {
        EXPECT_EQ(MimeHeader::mediaType(QString::fromLatin1(type)), "application/octet-stream") << type;
    }
    EXPECT_EQ(MimeHeader::mediaType(QStringLiteral("Application/PDF")), "application/pdf");
    EXPECT_EQ(MimeHeader::mediaType(QStringLiteral("application/vnd.openxmlformats-officedocument.wordprocessingml.document")),
              "application/vnd.openxmlformats-officedocument.wordprocessingml.document");
    // The literal is split because "d" is a hex digit and would otherwise be read as part of \x7f.
    // Each run of breaks, tabs or control characters gives one space, and the ends are trimmed.
    EXPECT_EQ(MimeHeader::singleLine(QStringLiteral(" a\r\nb\tc\x01\x7f" "d ")), QStringLiteral("a b c d"));
}

TEST(HtmlTextTest, TheTextPartReadsLikeTheHtml) {
    struct Case {
        const char* html;
        const char* text;
    } const cases[] = {
        {"<p>Dear &lt;b&gt;Cory&lt;/b&gt;,</p>\n  <p>See   you<br>at 1:30&nbsp;PM.</p>", "Dear <b>Cory</b>,\r\n\r\nSee you\r\nat 1:30 PM."},
        {"A &amp;amp; B &#39;q&#39; &#x263A; &bogus; &#0;", "A &amp; B 'q' \xe2\x98\xba &bogus;"},
        {"<head><title>t</title><style>p{x}</style></head><script>alert(1)</script><!-- note --><div>x</div>", "x"},
        {"<ul><li>one</li><li>two</li></ul><p></p><p></p><p>end</p>", "- one\r\n- two\r\n\r\nend"},
        {"", ""},
    };
    // Entities are decoded once, so &amp;amp; gives &amp; and not a bare ampersand. An unknown
    // entity stays as written and &#0; disappears. Head, script, style and comments leave no text.
    // Paragraphs are parted by one blank line, even with empty ones between them, and list items
    // by a single line break.
    for (const Case& c : cases) {
        EXPECT_EQ(HtmlText::plain(QString::fromUtf8(c.html)), QString::fromUtf8(c.text)) << c.html;
    }
}

// A long subject is spread over several encoded words, one to a line, and has to come back
// unchanged when they are joined.
TEST(MimeMessageTest, TextOutsideAsciiIsEncodedInWordsOfLegalLength) {
    const QString subject = QStringLiteral("Réinitialisation du mot de passe — code à usage unique pour votre compte Zelmo");
    const QByteArray text = MimeMessage::compose(QStringLiteral("Zélmo"), QStringLiteral("desk@zelmo.local"), {},
                                                 MailMessage{QStringLiteral("a@zelmo.local"), subject, QStringLiteral("é")}, kNow);
    const QByteArray head = text.left(text.indexOf("\r\n\r\n"));
    // An encoded word stands without quotes, unlike the ASCII sender names in the other tests.
    EXPECT_TRUE(head.contains("From: =?UTF-8?B?WsOpbG1v?= <desk@zelmo.local>"));
    for (const QByteArray& line : head.split('\n')) {
        EXPECT_LE(line.size(), 78) << line.toStdString();
    }
    QString decoded;
    const qsizetype start = head.indexOf("Subject: ") + 9;
    // Takes the text from after "Subject: " (9 characters) up to the Message-ID header, so this
    // relies on that header coming next.
    for (const QByteArray& word : head.mid(start, head.indexOf("\r\nMessage-ID") - start).split('\n')) {
        const QByteArray trimmed = word.trimmed();
        // Cuts the 10 characters of "=?UTF-8?B?" and the closing "?=", 12 in all. As each word is
        // turned into text by itself, a letter split between two words would spoil the result.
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
    const QByteArray head = headOf(text);
    // Each further address goes on a folded line of its own, marked by the leading space.
    EXPECT_TRUE(head.contains("\r\nCc: desk@zelmo.local,\r\n boss@zelmo.local\r\n"));
    EXPECT_TRUE(head.contains("Content-Type: multipart/alternative;"));
    EXPECT_FALSE(text.contains("archive@zelmo.local"));
    // Plain text first, then the HTML the readers prefer.
    const QList<Leaf> parts = leaves(text);
    // The message sets no plain text; the first part is made from the HTML.
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(parts[0].head.startsWith("Content-Type: text/plain; charset=utf-8\r\n"));
    EXPECT_EQ(parts[0].content, "See you");
    EXPECT_TRUE(parts[1].head.startsWith("Content-Type: text/html; charset=utf-8\r\n"));
    EXPECT_EQ(parts[1].content, "<p>See you</p>");

    SmtpSettings settings = loopbackSettings();
    const SmtpTransfer transfer = SmtpTransfer::plan(settings, {}, message, kNow);
    // The envelope takes To, Cc and Bcc in this order, each in angle brackets. It is the one place
    // where the blind copy appears.
    EXPECT_EQ(transfer.recipients, (QList<QByteArray>{"<client@example.com>", "<desk@zelmo.local>", "<boss@zelmo.local>",
                                                      "<archive@zelmo.local>"}));

    // A blind copy is not written into the text, but it would still end up in an SMTP command, so
    // it is checked like the others.
    message.bcc = {QStringLiteral("archive@zelmo.local\r\nRCPT TO:<spy@example.com>")};
    EXPECT_THROW(MimeMessage::compose({}, QStringLiteral("desk@zelmo.local"), {}, message, kNow), MailError);
    // Settings that leave nothing to try are told apart from attempts that failed.
    settings.isActive = false;
    try {
        SmtpTransfer::plan(settings, {}, MailMessage{QStringLiteral("a@zelmo.local")}, kNow);
        ADD_FAILURE() << "sending switched off was planned";
    } catch (const MailError& error) {
        // Lets a caller tell mail that is switched off from a delivery that went wrong.
        EXPECT_TRUE(error.wasNotAttempted());
    }
}

TEST(MimeMessageTest, FilesTravelByteForByteUnderTheirPickedNames) {
    QByteArray binary;
    for (int i = 0; i < 3000; ++i) {
        // As 7 and 256 share no factor, 256 steps give each byte value once. 3000 bytes run
        // through them more than 11 times, with NUL, CR and LF among them.
        binary += char(i * 7 % 256);
    }
    MailMessage message{QStringLiteral("client@example.com"), QStringLiteral("Files")};
    message.html = QStringLiteral("<p>Attached.</p>");
    // Three awkward files: a name outside ASCII, a path as name with a line break in its type, and
    // an empty one without a type.
    message.attachments = {{QStringLiteral("Préparation – visite.pdf"), QStringLiteral("application/pdf"), binary},
                           {QStringLiteral("../notes.txt"), QStringLiteral("text/plain\r\nX-Evil: 1"), QByteArray("a\r\n.\r\nb")},
                           {QStringLiteral("empty.bin"), QString(), QByteArray()}};
    const QByteArray text = MimeMessage::compose({}, QStringLiteral("desk@zelmo.local"), {}, message, kNow);
    EXPECT_TRUE(headOf(text).contains("Content-Type: multipart/mixed;"));
    for (const QByteArray& line : text.split('\n')) {
        EXPECT_LE(line.size(), 78) << line.toStdString();
    }
    const QList<Leaf> parts = leaves(text);
    // The plain text and the HTML come first, then the three files in the order given.
    ASSERT_EQ(parts.size(), 5);
    EXPECT_EQ(parts[1].content, "<p>Attached.</p>");
    // The name goes out twice, as `name` and as `filename`, and both use the same encoding.
    EXPECT_TRUE(parts[2].head.startsWith("Content-Type: application/pdf;\r\n name*=UTF-8''Pr%C3%A9paration%20%E2%80%93%20visite.pdf\r\n"
                                         "Content-Disposition: attachment;\r\n filename*=UTF-8''Pr%C3%A9paration%20%E2%80%93%20visite.pdf\r\n"));
    EXPECT_EQ(parts[2].content, binary);
    // The slash turns into an underscore, so the name holds no path. The type with the line break
    // is replaced as a whole.
    EXPECT_TRUE(parts[3].head.startsWith("Content-Type: application/octet-stream;\r\n name=\".._notes.txt\"\r\n"));
    EXPECT_FALSE(text.contains("X-Evil"));
    EXPECT_EQ(parts[3].content, "a\r\n.\r\nb");
    // An empty file still gets a part of its own and is not left out.
    EXPECT_EQ(parts[4].content, QByteArray());
}

// The setting "tls" means an smtp URL raised by STARTTLS, "ssl" an smtps URL, and "none" is taken
// for loopback hosts alone. Other words, hosts that would change the URL, and a login over
// encryption without a password are refused.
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
        bool login = false;  // the login goes out with the transfer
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
         "smtp://mail.example.com:2525", true, true},
        {"login over TLS", QStringLiteral("mail.example.com"), QStringLiteral("ssl"), QStringLiteral("desk"), QByteArray("pw"), true,
         "smtps://mail.example.com:2525", false, true},
        // Without encryption the login would cross in the clear: it is never sent, so no secret is needed.
        {"login without encryption", QStringLiteral("127.0.0.1"), QStringLiteral("none"), QStringLiteral("desk"), QByteArray("pw"), true,
         "smtp://127.0.0.1:2525", false, false},
        {"login without encryption or secret", QStringLiteral("127.0.0.1"), QStringLiteral("none"), QStringLiteral("desk"), {}, true,
         "smtp://127.0.0.1:2525", false, false},
    };
    // Each row starts from fresh loopback settings, so nothing carries over from the row before.
    // The port 2525 in the URLs comes from there, and an IPv6 host such as ::1 is put in brackets
    // to keep its colons apart from the port.
    for (const Case& c : cases) {
        SmtpSettings settings = loopbackSettings();
        settings.host = c.host;
        settings.encryption = c.encryption;
        settings.username = c.username;
        settings.isActive = c.active;
        // A refused row has no transfer to look at, so the throw is the whole check.
        if (c.url == nullptr) {
            EXPECT_THROW(SmtpTransfer::plan(settings, c.password, message, kNow), MailError) << c.what;
            continue;
        }
        const SmtpTransfer transfer = SmtpTransfer::plan(settings, c.password, message, kNow);
        EXPECT_EQ(transfer.url, c.url) << c.what;
        EXPECT_EQ(transfer.startTls, c.startTls) << c.what;
        // True for both kinds of encryption; startTls tells them apart.
        EXPECT_EQ(transfer.encrypted, c.encryption != QLatin1String("none")) << c.what;
        EXPECT_EQ(transfer.username, c.login ? c.username.toUtf8() : QByteArray()) << c.what;
        // The password is read only in rows marked with a login, and those rows have one.
        // Elsewhere both fields must be empty, even if a password was given.
        EXPECT_EQ(transfer.password, c.login ? *c.password : QByteArray()) << c.what;
    }
}

// Sends one message over a real connection, then reads the file the capture server wrote.
TEST(SmtpTransferTest, AMessageReachesTheCaptureServerWithoutALoginInTheClear) {
    QTemporaryDir dir;
    const QString portFile = dir.filePath(QStringLiteral("port"));
    const QString mailDir = dir.filePath(QStringLiteral("mail"));
    QProcess capture;
    capture.start(QStringLiteral("/usr/bin/python3"),
                  {QStringLiteral(ZELMO_MAIL_CAPTURE), QStringLiteral("--port-file"), portFile, QStringLiteral("--dir"), mailDir});
    // The port is not known until the server has written this file, so nothing can be planned
    // before.
    ASSERT_TRUE(pumpUntil([&] { return QFile::exists(portFile); })) << capture.readAllStandardError().toStdString();
    QFile port(portFile);
    ASSERT_TRUE(port.open(QIODevice::ReadOnly));

    // The capture server takes any login here; over a connection without encryption none is offered.
    SmtpSettings settings = loopbackSettings(port.readAll().toInt());
    settings.username = QStringLiteral("desk-login");
    // The password is handed over although it may not be used: the plan itself has to drop it.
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
    // The server would note a login name in this header, so its absence shows that no login took
    // place.
    EXPECT_FALSE(saved.contains("X-Capture-Auth-Login"));
    EXPECT_TRUE(saved.contains("From: \"Zelmo\" <no-reply@zelmo.local>\r\n"));
    EXPECT_FALSE(saved.contains("capture-pw"));
    // The body starts 4 characters after the end of the last header, past the blank line.
    EXPECT_EQ(QByteArray::fromBase64(saved.mid(saved.indexOf("\r\n\r\n") + 4)), "Your code is 123456.");

    capture.terminate();
    ASSERT_TRUE(capture.waitForFinished(5000));
    EXPECT_EQ(capture.exitStatus(), QProcess::NormalExit);
    // The server has to handle the termination signal and leave with code 0; being ended by the
    // signal would count as a crash.
    EXPECT_EQ(capture.exitCode(), 0);
}

}  // namespace
