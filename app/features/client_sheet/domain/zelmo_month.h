#pragma once

#include "base/json.h"

#include <QString>

namespace zelmo {

// One month of a sheet year: a row of "zelmo_months". Its name is stored as the screen created it,
// normally upper case ("MARCH").
struct ZelmoMonth {
    QString id;
    QString name;

    // Throws RowTypeError without a text id, or when "year_id" is not text or "month_number",
    // "sort_order" or "name" has another type than its column's; none of those is kept.
    static ZelmoMonth fromMap(const Json& row);

    bool operator==(const ZelmoMonth&) const = default;
};

}  // namespace zelmo
