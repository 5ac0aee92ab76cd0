#pragma once

#include "base/json.h"
#include "features/client_sheet/domain/zelmo_field_change.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// One entry of a row's edit history: a row of "zelmo_row_history", written by the backend.
struct ZelmoRowChange {
    // In the order the backend built the change.
    std::vector<ZelmoFieldChange> changes;
    std::optional<QString> changedByName;
    std::optional<QDateTime> createdAt;  // local time

    // Throws RowTypeError when "changes" is not an object, one of its values is neither an object nor
    // null, or the embedded editor is not an object with a text name.
    static ZelmoRowChange fromMap(const Json& row);

    bool operator==(const ZelmoRowChange&) const = default;
};

}  // namespace zelmo
