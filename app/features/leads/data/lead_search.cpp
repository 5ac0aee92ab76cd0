/*
 * Turns the text typed into the lead search into one filter, on either the contact's phone or the
 * contact's name.
 */
#include "features/leads/data/lead_search.h"

#include "core/data/like_pattern.h"
#include "core/utils/phone/phone.h"

namespace zelmo {

std::optional<supabase::Filter> LeadSearch::contactFilter(const QString& search) {
    const QString text = search.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // "Unit 305" has three digits and searches phones for 305; "Anna 12" has two and searches
    // names for the whole text.
    const QString digits = Phone::digits(text);
    if (digits.size() >= 3) {
        return supabase::Filter::ilike(QStringLiteral("phone_primary_e164"), LikePattern::containing(digits));
    }
    return supabase::Filter::ilike(QStringLiteral("full_name"), LikePattern::containing(text));
}

}  // namespace zelmo
