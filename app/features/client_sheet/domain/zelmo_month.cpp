/*
 * Reads a month from its JSON row and works out its first calendar day in a given year.
 */
#include "features/client_sheet/domain/zelmo_month.h"

#include "core/data/row_reader.h"

namespace zelmo {

ZelmoMonth ZelmoMonth::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("zelmo_months"));
    reader.decimal("sort_order");
    return {.id = reader.requiredText("id"),
            .name = reader.text("name").value_or(QString()),
            .yearId = reader.requiredText("year_id"),
            .monthNumber = reader.truncated<int>("month_number")};
}

std::optional<QDate> ZelmoMonth::firstDayIn(int year) const {
    // QDate does the range check: month 13 makes an invalid date, which is returned as none.
    const QDate first = monthNumber ? QDate(year, *monthNumber, 1) : QDate();
    return first.isValid() ? std::optional(first) : std::nullopt;
}

}  // namespace zelmo
