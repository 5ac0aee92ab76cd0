/*
 * Turns loosely typed column values into an int or a text, with std::nullopt for a missing number
 * or a JSON null, so each caller picks its own fallback.
 */
#include "features/client_sheet/domain/sheet_value.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zelmo {

std::optional<int> SheetValue::wholeNumber(const RowReader& row, const char* key) {
    const std::optional<double> number = row.decimal(key);
    if (!number) {
        return std::nullopt;
    }
    // Clamped first: converting a double outside int's range is undefined.
    constexpr double lowest = std::numeric_limits<int>::min();
    constexpr double highest = std::numeric_limits<int>::max();
    // 2.9 gives 2, -2.9 gives -2, and 3e9 is held at 2147483647.
    return static_cast<int>(std::trunc(std::clamp(*number, lowest, highest)));
}

std::optional<QString> SheetValue::text(const Json& value) {
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        return QString::fromStdString(value.get_ref<const std::string&>());
    }
    // Strings are handled above because dump() would keep their quotes and escapes.
    return QString::fromStdString(value.dump());
}

}  // namespace zelmo
