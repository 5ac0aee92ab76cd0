#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace zelmo::supabase {

// Decoded query parameters in order; the same key may repeat.
using QueryParams = QList<std::pair<QString, QString>>;

// Percent-encodes every byte outside A-Z a-z 0-9 - . _ ~ (UTF-8), so '+', ',', '(', ':' and the rest
// reach the server exactly as written.
QString percentEncode(const QString& text);

// "k1=v1&k2=v2" with keys and values percent-encoded.
QString encodeQuery(const QueryParams& params);

// A value inside an in-list or an or/and tree: always double-quoted, with '"' and '\' backslash-escaped,
// so no character of user text can end the value early or open a nested group.
QString quoteListValue(const QString& value);

// An array literal for the cs/cd/ov filters: "{" + each element quoted as by quoteListValue + "}", so
// commas, braces, quotes and spaces inside an element stay part of it.
QString arrayLiteral(const QStringList& elements);

// A column name, double-quoted when it holds a character the filter grammar treats as syntax.
QString quoteColumn(const QString& column);

// Each path segment percent-encoded, '/' kept.
QString encodePath(const QString& path);

}  // namespace zelmo::supabase
