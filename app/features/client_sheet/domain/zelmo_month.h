#pragma once

#include "base/json.h"

#include <QDate>
#include <QString>

#include <optional>

namespace zelmo {

// One month of a sheet year: a row of "zelmo_months". Its name is stored as the screen created it,
// normally upper case ("MARCH").
struct ZelmoMonth {
    QString id;
    QString name;
    QString yearId;
    // 1 to 12; none when the row did not carry it.
    std::optional<int> monthNumber;

    // Throws RowTypeError without a text id or year id, or when "month_number", "sort_order" or
    // "name" has another type than its column's; the sort order is not kept.
    static ZelmoMonth fromMap(const Json& row);

    // The month's first day in `year`; none without a month number from 1 to 12.
    std::optional<QDate> firstDayIn(int year) const;

    bool operator==(const ZelmoMonth&) const = default;
};

}  // namespace zelmo
