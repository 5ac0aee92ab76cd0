#pragma once

#include "base/json.h"
#include "features/client_sheet/domain/zelmo_column.h"
#include "features/client_sheet/domain/zelmo_row.h"

#include <QString>

namespace zelmo {

// How the sheet shows a cell: its text by the column's type, whether it counts as blank, and the
// number a phone cell shows.
class ZelmoGridDisplay {
public:
    ZelmoGridDisplay() = delete;

    // Shown for a blank value (and a phone cell without a number).
    static constexpr const char* kBlank = "--";

    // Missing, or empty once trimmed.
    static bool _isBlank(const Json& value);
    // The text of `value` in `column` of `row`: "--" when blank; an agent column the row's agent name;
    // a date as M/D/YYYY (as written, no time zone shift) or the text unchanged when it is not a date;
    // a time as its first five characters; anything else as its text.
    static QString _display(const Json& value, const ZelmoColumn& column, const ZelmoRow& row);
    // A phone cell's number: the primary column's E.164 form, any other phone column's secondary E.164
    // form, else the cell's own text; empty when there is none.
    static QString phoneNumber(const ZelmoRow& row, const ZelmoColumn& column);
};

}  // namespace zelmo
