#include "features/calls/data/number_search.h"

namespace zelmo {

std::optional<supabase::Filter> NumberSearch::filter(const QString& search) {
    QString text = search.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    text.replace(QLatin1Char(','), QLatin1Char(' '));
    const QString pattern = literalPattern(text);
    return supabase::Filter::anyOf({supabase::Filter::imatch(QStringLiteral("from_number"), pattern),
                                    supabase::Filter::imatch(QStringLiteral("to_number"), pattern)});
}

QString NumberSearch::literalPattern(const QString& text) {
    QString pattern;
    pattern.reserve(text.size() * 2);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool plain = u >= 0x80 || (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (!plain) {
            pattern.append(QLatin1Char('\\'));
        }
        pattern.append(c);
    }
    return pattern;
}

}  // namespace zelmo
