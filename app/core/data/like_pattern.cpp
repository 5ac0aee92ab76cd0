/*
 * Escapes text character by character and, for a contains search, adds wildcards that stay
 * unescaped, so "50%" becomes "*50\%*".
 */
#include "core/data/like_pattern.h"

namespace zelmo {

QString LikePattern::containing(const QString& text) {
    return QLatin1Char('*') + escaped(text) + QLatin1Char('*');
}

QString LikePattern::escaped(const QString& text) {
    QString pattern;
    // Leaves room for eight escapes before the string has to grow.
    pattern.reserve(text.size() + 8);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_' || c == u'*') {
            pattern += u'\\';
        }
        pattern += c;
    }
    return pattern;
}

}  // namespace zelmo
