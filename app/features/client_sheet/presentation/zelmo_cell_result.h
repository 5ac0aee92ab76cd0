#pragma once

#include "base/json.h"

namespace zelmo {

// What the cell editor answers: the value to store (a text, a number, or null to empty the cell).
struct ZelmoCellResult {
    Json value;

    bool operator==(const ZelmoCellResult&) const = default;
};

}  // namespace zelmo
