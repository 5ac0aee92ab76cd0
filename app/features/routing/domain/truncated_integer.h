#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace zelmo {

// A numeric column read as a whole number, cut towards zero (30.9 is 30) and held within int's
// range; `fallback` when the column is missing or not a finite number.
inline int truncatedInteger(const std::optional<double>& value, int fallback) {
    if (!value || !std::isfinite(*value)) {
        return fallback;
    }
    const double whole = std::trunc(*value);
    return static_cast<int>(std::clamp(whole, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

}  // namespace zelmo
