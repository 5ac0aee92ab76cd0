#include "features/leads/data/lead_search.h"

#include "core/data/like_pattern.h"

namespace zelmo {

std::optional<supabase::Filter> LeadSearch::contactFilter(const QString& search) {
    const QString text = search.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    QString digits;
    for (const QChar c : text) {
        if (c >= u'0' && c <= u'9') {
            digits += c;
        }
    }
    if (digits.size() >= 3) {
        return supabase::Filter::ilike(QStringLiteral("phone_primary_e164"), LikePattern::containing(digits));
    }
    return supabase::Filter::ilike(QStringLiteral("full_name"), LikePattern::containing(text));
}

}  // namespace zelmo
