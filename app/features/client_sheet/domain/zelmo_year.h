#pragma once

#include "base/json.h"

#include <QString>

namespace zelmo {

// One year of the client sheet: a row of "zelmo_years".
struct ZelmoYear {
    QString id;
    int year = 0;

    // Throws RowTypeError without a text id or a numeric year (a decimal year is truncated).
    static ZelmoYear fromMap(const Json& row);

    bool operator==(const ZelmoYear&) const = default;
};

}  // namespace zelmo
