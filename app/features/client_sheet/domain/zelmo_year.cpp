/*
 * Reads a sheet year from its JSON row, treating the year itself as required.
 */
#include "features/client_sheet/domain/zelmo_year.h"

#include "core/data/row_reader.h"
#include "core/errors/row_type_error.h"
#include "features/client_sheet/domain/sheet_value.h"

namespace zelmo {

ZelmoYear ZelmoYear::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("zelmo_years"));
    const std::optional<int> year = SheetValue::wholeNumber(reader, "year");
    // There is no sensible default for a year, so none is an error here, unlike a missing sort
    // order elsewhere.
    if (!year) {
        throw RowTypeError(QStringLiteral("zelmo_years.year"), QStringLiteral("present"));
    }
    return {.id = reader.requiredText("id"), .year = *year};
}

}  // namespace zelmo
