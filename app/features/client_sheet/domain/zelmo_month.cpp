#include "features/client_sheet/domain/zelmo_month.h"

#include "core/data/row_reader.h"

namespace zelmo {

ZelmoMonth ZelmoMonth::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("zelmo_months"));
    reader.requiredText("year_id");
    reader.decimal("month_number");
    reader.decimal("sort_order");
    return {.id = reader.requiredText("id"), .name = reader.text("name").value_or(QString())};
}

}  // namespace zelmo
