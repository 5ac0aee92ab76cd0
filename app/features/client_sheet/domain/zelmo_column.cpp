/*
 * Builds a column definition from its JSON row, refusing wrongly typed columns and filling gaps
 * with defaults.
 */
#include "features/client_sheet/domain/zelmo_column.h"

#include "core/data/row_reader.h"
#include "features/client_sheet/domain/sheet_value.h"

#include <algorithm>

namespace zelmo {

ZelmoColumn ZelmoColumn::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("zelmo_column_defs"));
    // Both results are dropped on purpose: the calls stay for their type check.
    reader.boolean("is_visible");
    reader.decimal("sort_order");
    ZelmoColumn column;
    column.id = reader.requiredText("id");
    column.key = reader.requiredText("column_key");
    column.label = reader.text("label").value_or(QString());
    column.type = ZelmoColumnType::fromWire(reader.text("data_type"));
    if (const Json* options = reader.list("options")) {
        for (const Json& option : *options) {
            // A null option is skipped, so the list can be shorter than the stored one.
            if (const auto text = SheetValue::text(option)) {
                column.options.append(*text);
            }
        }
    }
    column.isSystem = reader.boolean("is_system").value_or(false);
    // A missing width gives 140, while 20 becomes 60 and 1000 becomes 400.
    column.width = std::clamp(reader.decimal("width").value_or(kDefaultWidth), kMinWidth, kMaxWidth);
    return column;
}

}  // namespace zelmo
