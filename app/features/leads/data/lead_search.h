#pragma once

#include "supabase/filter.h"

#include <QString>

#include <optional>

namespace zelmo {

// What a lead search looks for, as a condition on the lead's embedded contact: with 3 or more digits
// in the text, those digits (and nothing else of it) in the E.164 phone; otherwise the trimmed text
// in the name, ignoring case. Either way every character stands for itself.
class LeadSearch {
public:
    LeadSearch() = delete;

    // None for a blank search.
    static std::optional<supabase::Filter> contactFilter(const QString& search);
};

}  // namespace zelmo
