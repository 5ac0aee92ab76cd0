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
    // A regular expression that matches `text` literally: every ASCII character other than a letter
    // or a digit is escaped (escaping a letter or a digit would make it a class such as \d).
    static QString literalPattern(const QString& text);
};

}  // namespace zelmo
