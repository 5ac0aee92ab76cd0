#pragma once

#include "base/json.h"

#include <QStringList>

#include <optional>

namespace zelmo {

// How a lead's extra columns from the imported sheet read: one "key: value" line per entry, in the
// sheet's column order.
struct LeadExtraData {
    LeadExtraData() = delete;

    // The first `limit` entries (all of them when none is given). A text shows as it is, a null as
    // nothing, any other value as JSON.
    static QStringList lines(const Json& extraData, std::optional<int> limit = std::nullopt);
};

}  // namespace zelmo
