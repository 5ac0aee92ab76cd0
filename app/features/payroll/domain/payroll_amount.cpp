/*
 * Ties payroll amounts to one currency constant and hands parsing, column reading and formatting
 * on to the shared money helpers.
 */
#include "features/payroll/domain/payroll_amount.h"

#include "core/data/row_reader.h"
#include "core/utils/formatters/fmt.h"
#include "core/utils/money/typed_amount.h"

namespace zelmo {
namespace {

const QString kCurrency = QStringLiteral("PHP");

}  // namespace

Money PayrollAmount::zero() {
    return Money::zero(kCurrency);
}

std::optional<Money> PayrollAmount::parse(QStringView text) {
    return TypedAmount::parse(text, kCurrency);
}

Money PayrollAmount::column(const RowReader& row, const char* key) {
    return row.money(key, kCurrency).value_or(zero());
}

Json PayrollAmount::toJson(const Money& amount) {
    // Minor units are whole centavos, so 123450 goes out as 1234.5; the amount becomes floating
    // point only for the JSON number.
    return static_cast<double>(amount.minorUnits()) / 100;
}

QString PayrollAmount::peso(const Money& amount) {
    return Fmt::money(amount);
}

}  // namespace zelmo
