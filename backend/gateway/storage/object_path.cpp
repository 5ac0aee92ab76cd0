/*
 * Splits a request path into bucket and object name and accepts it only if both fit their
 * patterns. Decoding comes before the checks, so these see the text that is later used.
 */
#include "storage/object_path.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace zelmo::gateway {

bool ObjectPath::validName(const QString& name) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_/!.*'() &$=@;:+,?-]{1,1024}$"));
    if (!allowed.match(name).hasMatch()) {
        return false;
    }
    // "/a", "a/" and "a//b" each yield an empty segment and are refused.
    const QStringList segments = name.split(QLatin1Char('/'));
    for (const QString& segment : segments) {
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String("..")) {
            return false;
        }
    }
    return true;
}

std::optional<ObjectPath> ObjectPath::parse(const QString& encoded, bool nameRequired) {
    const qsizetype slash = encoded.indexOf(QLatin1Char('/'));
    ObjectPath path;
    path.bucket = QUrl::fromPercentEncoding((slash < 0 ? encoded : encoded.left(slash)).toUtf8());
    QStringList segments;
    // A segment may decode to text with a slash, but validName() splits the joined name again, so
    // "a%2F..%2Fb" is still refused.
    for (const QString& segment : (slash < 0 ? QString() : encoded.mid(slash + 1)).split(QLatin1Char('/'))) {
        segments << QUrl::fromPercentEncoding(segment.toUtf8());
    }
    path.name = segments.join(QLatin1Char('/'));
    static const QRegularExpression bucket(QStringLiteral("^[a-z0-9][a-z0-9_-]{1,62}$"));
    if (!bucket.match(path.bucket).hasMatch()) {
        return std::nullopt;
    }
    // Without nameRequired a name is an error: "uploads" and "uploads/" pass, "uploads/a" does
    // not.
    if (nameRequired ? !validName(path.name) : !path.name.isEmpty()) {
        return std::nullopt;
    }
    return path;
}

}  // namespace zelmo::gateway
