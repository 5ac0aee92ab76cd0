#pragma once

#include "base/json.h"
#include "features/client_sheet/domain/zelmo_column_type.h"

#include <QString>
#include <QStringList>

namespace zelmo {

// The definition of one sheet column: a row of "zelmo_column_defs". A system column's value lives
// in its own column of the row; any other column's under its key in the row's extra data.
struct ZelmoColumn {
    static constexpr double kMinWidth = 60;
    static constexpr double kMaxWidth = 400;
    static constexpr double kDefaultWidth = 140;

    QString id;
    QString key;
    QString label;
    ZelmoColumnType type = ZelmoColumnType::text;
    // A dropdown's choices.
    QStringList options;
    bool isSystem = false;
    // Logical pixels, within kMinWidth..kMaxWidth.
    double width = kDefaultWidth;

    // Throws RowTypeError without a text id or key, or for a column of another type than its field's
    // ("is_visible" a boolean and "sort_order" a number when present, though neither is kept). Option
    // items are kept as text whatever their JSON type.
    static ZelmoColumn fromMap(const Json& row);

    bool operator==(const ZelmoColumn&) const = default;
};

}  // namespace zelmo
