#pragma once

#include "core/data/row_reader.h"
#include "core/errors/row_type_error.h"

#include <cmath>
#include <optional>

namespace zelmo::calls {

// A column that holds any JSON number, truncated toward zero to a whole number (durations and sizes
// arrive as 12 or 12.7 alike). Text or any other type throws like every strict read.
inline std::optional<qint64> truncatedInteger(const RowReader& row, const char* key) {
    const auto value = row.decimal(key);
    if (!value) {
        return std::nullopt;
    }
    const double whole = std::trunc(*value);
    if (!(whole > -9.2e18 && whole < 9.2e18)) {
        throw RowTypeError(QString::fromLatin1(key), QStringLiteral("a number in range"));
    }
    return static_cast<qint64>(whole);
}

}  // namespace zelmo::calls
