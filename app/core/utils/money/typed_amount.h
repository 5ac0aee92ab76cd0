#pragma once

#include "core/utils/money/money.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace zelmo {

// An amount as a person types it into a form, read the way the backend's numeric(14,2) columns take it.
class TypedAmount {
public:
    TypedAmount() = delete;

    // Plain decimal digits with an optional sign and point ("25000.5", "-25.00", ".5"), blanks
    // around them allowed, at most 12 digits before the point; digits past the currency's minor unit
    // round half away from zero ("1.005" is 1.01). None for anything else: grouping, a currency,
    // blanks inside, exponents, "NaN", "Infinity".
    static std::optional<Money> parse(QStringView text, const QString& currency);
};

}  // namespace zelmo
