/*
 * Builds the filter that finds typed text in either number of a call: text() cleans the input,
 * containsPattern() escapes it and wraps it in wildcards.
 */
#include "features/calls/data/number_search.h"

namespace zelmo {

std::optional<supabase::Filter> NumberSearch::filter(const QString& search) {
    const std::optional<QString> looked = text(search);
    if (!looked) {
        return std::nullopt;
    }
    const QString pattern = containsPattern(*looked);
    return supabase::Filter::anyOf({supabase::Filter::ilike(QStringLiteral("from_number"), pattern),
                                    supabase::Filter::ilike(QStringLiteral("to_number"), pattern)});
}

std::optional<QString> NumberSearch::text(const QString& search) {
    QString text = search.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    return text.replace(QLatin1Char(','), QLatin1Char(' '));
}

QString NumberSearch::containsPattern(const QString& text) {
    QString pattern = QStringLiteral("*");
    // The largest possible size: each character escaped, plus the two outer wildcards.
    pattern.reserve(text.size() * 2 + 2);
    for (const QChar c : text) {
        // The text 5_5* becomes *5\_5\**, where only the outer stars are wildcards.
        if (c == QLatin1Char('*') || c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) {
            pattern.append(QLatin1Char('\\'));
        }
        pattern.append(c);
    }
    pattern.append(QLatin1Char('*'));
    return pattern;
}

}  // namespace zelmo
