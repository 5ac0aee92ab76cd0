#pragma once

#include "base/json.h"
#include "core/data/row_reader.h"

#include <QString>

#include <optional>

namespace zelmo {

// How the sheet's records read the loosely typed parts of its rows: whole numbers that may arrive as
// decimals, and values shown as text whatever JSON type they were stored with.
class SheetValue {
public:
    SheetValue() = delete;

    // The column's number truncated towards zero and held within the range of int; none when absent.
    // Throws RowTypeError when it is not a number.
    static std::optional<int> wholeNumber(const RowReader& row, const char* key);
    // A value as text: a JSON string as itself, null as none, anything else by its JSON text (5, true).
    static std::optional<QString> text(const Json& value);
};

}  // namespace zelmo
