#pragma once

#include "supabase/filter.h"

#include <QString>

#include <optional>

namespace zelmo {

// The call history's number search: rows whose from or to number contains the typed text, in any
// letter case. Every character of the text stands for itself (a "%", "_", "*" or "(" too), and the
// text travels as a quoted filter value, so it can never change the filter's shape. Commas read as
// blanks.
class NumberSearch {
public:
    NumberSearch() = delete;

    // None when the text is blank after trimming.
    static std::optional<supabase::Filter> filter(const QString& search);
    // The text looked for: trimmed, commas as blanks; none when blank.
    static std::optional<QString> text(const QString& search);
    // A pattern (with "*" as the wildcard) that holds `text` anywhere, its own wildcard characters
    // ("*", "%", "_") and the escape character taken literally. A like pattern rather than a regular
    // expression, because the trigram indexes on the numbers serve it at a fraction of the cost.
    static QString containsPattern(const QString& text);
};

}  // namespace zelmo
