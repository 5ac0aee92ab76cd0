/*
 * Builds header values as bytes, choosing for each the simplest form that can carry it. Free text
 * first passes through singleLine(), which leaves no line end in it, and is then tested for
 * printable ASCII. What passes goes out nearly as written, and the rest is encoded as UTF-8. The
 * line ends in a result are folds added here, each followed by a space, so the header continues.
 */
#include "mail/mime_header.h"

#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <cstring>

namespace zelmo::gateway {
namespace {

bool isPrintableAscii(const QString& value) {
    return std::all_of(value.begin(), value.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// Encoded words short enough that a header line stays within 78 characters, split between whole
// characters.
QByteArray encodedWords(const QString& value) {
    // A chunk holds at most 39 bytes, which is 52 base64 characters, or 64 with the 12 of the
    // wrapper; after "Subject: " that makes a line of 73. Going by code points keeps surrogate
    // pairs and UTF-8 sequences whole.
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
        // Readers drop the white space between neighbouring encoded words, so the fold does not
        // show in the decoded text.
        result += (result.isEmpty() ? "" : "\r\n ") + QByteArray("=?UTF-8?B?") + word.toBase64() + "?=";
    }
    return result;
}

// RFC 2231's attribute-char: what may stand unencoded in an extended parameter value.
bool isAttributeChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           (c != '\0' && std::strchr("!#$&+-.^_`|~", c) != nullptr);
}

}  // namespace

QString MimeHeader::singleLine(const QString& value) {
    static const QRegularExpression controls(QStringLiteral("[\\x{0}-\\x{1f}\\x{7f}]+"));
    QString line = value;
    line.replace(controls, QStringLiteral(" "));
    return line.trimmed();
}

QByteArray MimeHeader::text(const QString& value) {
    // Cleaned before the ASCII test, so a line break alone does not force encoding: "a\r\nb" goes
    // out as "a b".
    const QString line = singleLine(value);
    return isPrintableAscii(line) ? line.toLatin1() : encodedWords(line);
}

QByteArray MimeHeader::mailbox(const QString& name, const QString& address) {
    const QString display = singleLine(name);
    if (display.isEmpty()) {
        return address.toLatin1();
    }
    if (isPrintableAscii(display)) {
        QString quoted = display;
        // Backslashes are doubled first; the other way round, those added before the quotes would
        // be doubled too.
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return '"' + quoted.toLatin1() + "\" <" + address.toLatin1() + '>';
    }
    return encodedWords(display) + " <" + address.toLatin1() + '>';
}

QByteArray MimeHeader::parameter(const char* name, const QString& value) {
    const QString line = singleLine(value);
    // A quote or backslash selects the extended form below, so the quoted form needs no escaping.
    if (isPrintableAscii(line) && line.size() <= 60 && !line.contains(QLatin1Char('"')) && !line.contains(QLatin1Char('\\'))) {
        return ";\r\n " + QByteArray(name) + "=\"" + line.toLatin1() + '"';
    }
    // Pieces of at most 50 characters (lines stay within 78), never splitting a %XX triplet.
    QList<QByteArray> pieces{QByteArray()};
    for (const char c : line.toUtf8()) {
        // Works on UTF-8 bytes, so "é" becomes %C3%A9. Twenty of them make 40 triplets, split 16,
        // 16 and 8, since a 17th would bring a piece to 51 characters.
        const QByteArray encoded = isAttributeChar(c) ? QByteArray(1, c) : '%' + QByteArray(1, c).toHex().toUpper();
        if (pieces.last().size() + encoded.size() > 50) {
            pieces.append(QByteArray());
        }
        pieces.last() += encoded;
    }
    if (pieces.size() == 1) {
        return ";\r\n " + QByteArray(name) + "*=UTF-8''" + pieces.first();
    }
    QByteArray result;
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        // Only piece 0 names the character set; the numbers tell the reader in which order to join
        // the pieces.
        result += ";\r\n " + QByteArray(name) + '*' + QByteArray::number(i) + "*=" + (i == 0 ? "UTF-8''" : "") + pieces[i];
    }
    return result;
}

QByteArray MimeHeader::mediaType(const QString& value) {
    static const QRegularExpression plain(QStringLiteral("\\A[A-Za-z0-9!#$&^_.+-]{1,64}/[A-Za-z0-9!#$&^_.+-]{1,64}\\z"));
    // A value with parameters, such as "text/plain; charset=utf-8", does not match and gets the
    // fallback.
    return plain.match(value.trimmed()).hasMatch() ? value.trimmed().toLower().toLatin1() : QByteArray("application/octet-stream");
}

}  // namespace zelmo::gateway
