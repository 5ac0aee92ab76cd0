/*
 * Composes a complete mail message as bytes, headers first and then the body. compose() checks the
 * addresses before it writes anything, so a bad one throws MailError and yields no partial
 * message. content() then nests the parts from the inside out: a text part, or a plain and HTML
 * pair, wrapped once more when there are attachments. Part contents are base64, which keeps the
 * lines short and the boundaries unambiguous.
 */
#include "mail/mime_message.h"

#include "mail/html_text.h"
#include "mail/mail_error.h"
#include "mail/mime_header.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

namespace zelmo::gateway {
namespace {

void requirePlain(const QString& address, const char* what) {
    if (!MimeMessage::isPlainAddress(address)) {
        throw MailError(QStringLiteral("the %1 address is not one plain e-mail address").arg(QLatin1String(what)));
    }
}

void requirePlain(const QStringList& addresses, const char* what) {
    for (const QString& address : addresses) {
        requirePlain(address, what);
    }
}

QByteArray base64Lines(const QByteArray& bytes) {
    const QByteArray encoded = bytes.toBase64();
    QByteArray lines;
    // Room for the text and two bytes per line of 76: 100 bytes encode to 136 characters, sent as
    // lines of 76 and 60, so 140 bytes are written and 141 reserved. Empty input gives no line at
    // all.
    lines.reserve(encoded.size() + encoded.size() / 38 + 2);
    for (qsizetype at = 0; at < encoded.size(); at += 76) {
        lines += encoded.mid(at, 76) + "\r\n";
    }
    return lines;
}

// A body part: its headers, an empty line, its content.
QByteArray textPart(const char* mediaType, const QString& text) {
    return "Content-Type: " + QByteArray(mediaType) + "; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
           base64Lines(text.toUtf8());
}

QByteArray attachmentPart(const MailAttachment& attachment) {
    QString name = attachment.fileName;
    // Path separators are replaced so the name cannot point into a directory: "a/b.txt" is sent as
    // "a_b.txt".
    name.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    return "Content-Type: " + MimeHeader::mediaType(attachment.mimeType) + MimeHeader::parameter("name", name) +
           "\r\nContent-Disposition: attachment" + MimeHeader::parameter("filename", name) +
           "\r\nContent-Transfer-Encoding: base64\r\n\r\n" + base64Lines(attachment.bytes);
}

// "=_" cannot occur in base64 text, so no part's content can contain the boundary.
QByteArray multipart(const char* subtype, const QList<QByteArray>& parts) {
    // Drawn anew for each call, so a multipart nested in another has a boundary different from the
    // outer one.
    const QByteArray boundary = "=_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    QByteArray text = "Content-Type: multipart/" + QByteArray(subtype) + ";\r\n boundary=\"" + boundary + "\"\r\n\r\n";
    for (const QByteArray& part : parts) {
        // A boundary must begin a line, which holds because each part, nested multiparts included,
        // ends with a line end.
        text += "--" + boundary + "\r\n" + part;
    }
    return text + "--" + boundary + "--\r\n";
}

QByteArray content(const MailMessage& message) {
    // With HTML present, `message.text` is not used. The HTML part comes last because mail readers
    // prefer the last alternative they can show.
    QByteArray body = message.html.isEmpty()
                          ? textPart("text/plain", message.text)
                          : multipart("alternative", {textPart("text/plain", HtmlText::plain(message.html)), textPart("text/html", message.html)});
    if (message.attachments.isEmpty()) {
        return body;
    }
    QList<QByteArray> parts{body};
    for (const MailAttachment& attachment : message.attachments) {
        parts.append(attachmentPart(attachment));
    }
    return multipart("mixed", parts);
}

}  // namespace

bool MimeMessage::isPlainAddress(const QString& address) {
    static const QRegularExpression plain(QStringLiteral(
        "\\A[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]{0,61}[A-Za-z0-9])?)+\\z"));
    return address.size() <= 254 && plain.match(address).hasMatch();
}

QByteArray MimeMessage::compose(const QString& fromName, const QString& fromEmail, const QString& replyTo,
                                const MailMessage& message, const QDateTime& now) {
    requirePlain(fromEmail, "sender");
    requirePlain(message.to, "recipient");
    if (!replyTo.isEmpty()) {
        requirePlain(replyTo, "reply-to");
    }
    requirePlain(message.cc, "cc");
    // Blind copies are checked like the others but written to no header below.
    requirePlain(message.bcc, "bcc");
    // A plain address holds exactly one "@", so this is everything after it.
    const QString domain = fromEmail.section(QLatin1Char('@'), 1);
    QByteArray text;
    // The C locale keeps day and month names English whatever the system language; the time is
    // converted to UTC to agree with the fixed +0000.
    text += "Date: " + QLocale::c().toString(now.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() + " +0000\r\n";
    text += "From: " + MimeHeader::mailbox(fromName, fromEmail) + "\r\n";
    text += "To: " + message.to.toLatin1() + "\r\n";
    if (!message.cc.isEmpty()) {
        // One address per line, each further one on a folded line that starts with a space.
        text += "Cc: " + message.cc.join(QStringLiteral(",\r\n ")).toLatin1() + "\r\n";
    }
    if (!replyTo.isEmpty()) {
        text += "Reply-To: " + replyTo.toLatin1() + "\r\n";
    }
    text += "Subject: " + MimeHeader::text(message.subject) + "\r\n";
    text += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' + domain.toLatin1() + ">\r\n";
    text += "MIME-Version: 1.0\r\n";
    // No empty line is added here: the content opens with its own Content-Type header, which still
    // belongs to the message headers, and brings the empty line that ends them.
    return text + content(message);
}

}  // namespace zelmo::gateway
