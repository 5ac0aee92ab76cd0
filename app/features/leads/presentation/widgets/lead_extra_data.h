#pragma once

#include "base/json.h"

#include <QStringList>

#include <optional>
#include <string_view>

namespace zelmo {

// How a lead's extra columns from the imported sheet read: one "key: value" line per entry, in the
// sheet's column order.
struct LeadExtraData {
    LeadExtraData() = delete;

    // The first `limit` entries (all of them when none is given). A text shows as it is, a null as
    // nothing, any other value as JSON.
    static QStringList lines(const Json& extraData, std::optional<int> limit = std::nullopt);
    // The first `limit` lines joined by `separator` (ASCII): what a table row shows below the name.
    static QString joined(const Json& extraData, int limit, std::string_view separator);
};

}  // namespace zelmo
