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
    // A typed amount in pesos (see TypedAmount).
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
