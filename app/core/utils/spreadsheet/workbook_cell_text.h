#pragma once

#include "xlsx/cell.h"

#include <QString>

#include <optional>

namespace zelmo {

// The text a workbook cell shows in an imported table.
class WorkbookCellText {
public:
    WorkbookCellText() = delete;

    // "" for an absent or empty cell; text as it is; whole numbers in decimal; reals in their
    // shortest round-trip form, always with a fraction ("5.0") and in exponent form from 1e21 on;
    // dates and date-times as ISO 8601 UTC with milliseconds ("2024-01-05T00:00:00.000Z"); times as
    // hh:mm:ss; booleans as "true"/"false"; error values by their code ("#N/A").
    static QString of(const std::optional<xlsx::Cell>& cell);
};

}  // namespace zelmo
