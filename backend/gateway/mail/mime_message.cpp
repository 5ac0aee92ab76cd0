#include "mail/mime_message.h"

#include "mail/mail_error.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUuid>

#include <algorithm>

namespace zelmo::gateway {
namespace {

QString singleLine(const QString& value) {
    QString line = value;
    line.replace(QRegularExpression(QStringLiteral("[\\r\\n\\t]+")), QStringLiteral(" "));
    return line.trimmed();
}

bool isPlainAscii(const QString& value) {
    return std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// Encoded words short enough that a header line stays within 78 characters, split between whole
// characters.
QByteArray encodedWords(const QString& value) {
    QList<QByteArray> words;
    QByteArray chunk;
    for (const uint codePoint : value.toUcs4()) {
        const QByteArray bytes = QString::fromUcs4(reinterpret_cast<const char32_t*>(&codePoint), 1).toUtf8();
        if (chunk.size() + bytes.size() > 39) {
            words.append(chunk);
            chunk.clear();
        }
        chunk += bytes;
    }
    words.append(chunk);
    QByteArray result;
    for (const QByteArray& word : words) {
        result += (result.isEmpty() ? "" : "\r\n ") + QByteArray("=?UTF-8?B?") + word.toBase64() + "?=";
    }
    return result;
}

}  // namespace

bool MimeMessage::isPlainAddress(const QString& address) {
    static const QRegularExpression plain(QStringLiteral("^[^\\s<>()\\[\\],;:\"@\\\\]{1,64}@[A-Za-z0-9.-]{1,253}$"));
    return plain.match(address).hasMatch();
}

QByteArray MimeMessage::headerText(const QString& value) {
    const QString line = singleLine(value);
    return isPlainAscii(line) ? line.toLatin1() : encodedWords(line);
}

QByteArray MimeMessage::mailbox(const QString& name, const QString& address) {
    const QString display = singleLine(name);
    if (display.isEmpty()) {
        return address.toLatin1();
    }
    if (isPlainAscii(display)) {
        QString quoted = display;
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return '"' + quoted.toLatin1() + "\" <" + address.toLatin1() + '>';
    }
    return encodedWords(display) + " <" + address.toLatin1() + '>';
}

QByteArray MimeMessage::compose(const QString& fromName, const QString& fromEmail, const QString& replyTo,
                                const MailMessage& message, const QDateTime& now) {
    const bool copiesPlain = std::all_of(message.cc.begin(), message.cc.end(), &isPlainAddress) &&
                             std::all_of(message.bcc.begin(), message.bcc.end(), &isPlainAddress);
    if (!isPlainAddress(fromEmail) || !isPlainAddress(message.to) || (!replyTo.isEmpty() && !isPlainAddress(replyTo)) ||
        !copiesPlain) {
        throw MailError(QStringLiteral("a sender, recipient or reply-to address is not a plain address"));
    }
    const QString domain = fromEmail.section(QLatin1Char('@'), 1);
    QByteArray text;
    text += "Date: " + QLocale::c().toString(now.toUTC(), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() + " +0000\r\n";
    text += "From: " + mailbox(fromName, fromEmail) + "\r\n";
    text += "To: " + message.to.toLatin1() + "\r\n";
    if (!message.cc.isEmpty()) {
        text += "Cc: " + message.cc.join(QStringLiteral(", ")).toLatin1() + "\r\n";
    }
    if (!replyTo.isEmpty()) {
        text += "Reply-To: " + replyTo.toLatin1() + "\r\n";
    }
    text += "Subject: " + headerText(message.subject) + "\r\n";
    text += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' + domain.toLatin1() + ">\r\n";
    const bool html = !message.html.isEmpty();
    text += "MIME-Version: 1.0\r\nContent-Type: " + QByteArray(html ? "text/html" : "text/plain") +
            "; charset=utf-8\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    const QByteArray body = (html ? message.html : message.text).toUtf8().toBase64();
    for (qsizetype at = 0; at < body.size(); at += 76) {
        text += body.mid(at, 76) + "\r\n";
    }
    return text;
}

}  // namespace zelmo::gateway
