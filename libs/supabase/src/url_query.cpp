/*
 * Encodes text for request addresses and for the quoted syntax inside filter values.
 * Percent-encoding and quoting are separate layers: the quoting functions return plain text, which
 * still has to be percent-encoded before it goes into an address.
 */
#include "supabase/url_query.h"

#include <QStringList>
#include <QUrl>

namespace zelmo::supabase {

// The text must not be encoded yet, since the percent sign is encoded as well: "50%" becomes
// "50%25". The result is pure ASCII, so Latin-1 loses nothing.
QString percentEncode(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString encodeQuery(const QueryParams& params) {
    QStringList parts;
    parts.reserve(params.size());
    for (const auto& [key, value] : params) {
        parts.append(percentEncode(key) + QLatin1Char('=') + percentEncode(value));
    }
    return parts.join(QLatin1Char('&'));
}

namespace {

// Puts a backslash before each quote and backslash, so that neither can end the quoted text early:
// a"b becomes "a\"b".
QString escapeQuoted(const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped.append(QLatin1Char('"'));
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\')) {
            escaped.append(QLatin1Char('\\'));
        }
        escaped.append(c);
    }
    escaped.append(QLatin1Char('"'));
    return escaped;
}

}  // namespace

QString quoteListValue(const QString& value) {
    return escapeQuoted(value);
}

// Elements are quoted without exception, so a comma or brace inside one stays part of it: a and
// b,c give {"a","b,c"}. No elements give {}.
QString arrayLiteral(const QStringList& elements) {
    QStringList quoted;
    quoted.reserve(elements.size());
    for (const QString& element : elements) {
        quoted.append(escapeQuoted(element));
    }
    return QLatin1Char('{') + quoted.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString quoteColumn(const QString& column) {
    static const QString kSyntax = QStringLiteral(".,:()\"\\");
    for (const QChar c : column) {
        if (kSyntax.contains(c)) {
            return escapeQuoted(column);
        }
    }
    return column;
}

// Encodes between the slashes, which stay separators: "a b/c#d" becomes "a%20b/c%23d".
QString encodePath(const QString& path) {
    QStringList segments = path.split(QLatin1Char('/'));
    for (QString& segment : segments) {
        segment = percentEncode(segment);
    }
    return segments.join(QLatin1Char('/'));
}

}  // namespace zelmo::supabase
