#pragma once

#include "core/utils/money/money.h"

#include "base/json.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace zelmo {

class RowReader;

// Payroll amounts: exact pesos and centavos (Money in "PHP"), never binary floating point.
class PayrollAmount {
public:
    PayrollAmount() = delete;

    static Money zero();
    // Typed text: plain decimal digits with an optional sign and point ("25000.5", "-25.00", ".5"),
    // at most 12 digits before the point; digits past the centavo round half away from zero, as the
    // backend's numeric(14,2) columns do ("1.005" is 1.01). None for anything else: grouping, a
    // currency, blanks inside, exponents, "NaN", "Infinity".
    static std::optional<Money> parse(QStringView text);
    // A numeric column: 0 when null or absent; any other type than a number or decimal text fails
    // the read.
    static Money column(const RowReader& row, const char* key);
    // A JSON number of centavos / 100, whose shortest text is the exact two-decimal amount.
    static Json toJson(const Money& amount);
    // "₱1,234.50", "-₱25.00".
    static QString peso(const Money& amount);
};

}  // namespace zelmo
