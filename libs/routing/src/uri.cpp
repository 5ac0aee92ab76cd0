/*
 * Percent-encodes and decodes single URI components. Decoding first collects raw bytes, taking
 * literal runs as UTF-8 and each escape as one byte, and converts the whole buffer at the end,
 * because one character may be spread over several escapes. A malformed escape or invalid UTF-8
 * gives nullopt, not a partial string.
 */
#include "routing/uri.h"

#include <QByteArray>
#include <QStringDecoder>
#include <QUrl>

namespace zelmo::routing {

namespace {

int hexValue(char16_t c) {
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

}  // namespace

QString Uri::encodeComponent(const QString& text) {
    // toPercentEncoding keeps ALPHA, DIGIT and "-._~"; the component rule also keeps "!*'()".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, "!*'()"));
}

std::optional<QString> Uri::decodeComponent(QStringView text) {
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype literalStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'%') {
            continue;
        }
        // Literal runs are converted whole so that surrogate pairs stay together.
        bytes.append(text.mid(literalStart, i - literalStart).toUtf8());
        // Bounds are checked per digit, so a text ending in "%" or "%2" is refused without reading
        // past its end.
        const int high = i + 1 < text.size() ? hexValue(text[i + 1].unicode()) : -1;
        const int low = i + 2 < text.size() ? hexValue(text[i + 2].unicode()) : -1;
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // "%2F" gives 2 * 16 + 15 = 47, the byte of "/".
        bytes.append(char(high * 16 + low));
        i += 2;
        literalStart = i + 1;
    }
    bytes.append(text.mid(literalStart).toUtf8());

    // Stateless makes a sequence cut off at the end, such as a lone C3, an error; otherwise the
    // decoder would hold it back for a next call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return decoded;
}

}  // namespace zelmo::routing
