#pragma once

#include "base/clock.h"
#include "base/json.h"

#include <QDateTime>
#include <QString>

namespace zelmo {

// One day of a sheet month: a row of "zelmo_days", with the number of sheet rows it holds. The
// backend makes the label ("Thu, Mar 5") and the sort order; the app shows them as given.
struct ZelmoDay {
    QString id;
    QString monthId;
    // "day_date" as written, not shifted by any time zone: a plain date is local midnight.
    QDateTime date;
    QString label;
    int sortOrder = 0;
    // 0 as read; the repository fills it in.
    int rowCount = 0;

    // Throws RowTypeError without text ids or for a column of another type than its field's. A
    // missing or unreadable date reads as `clock`'s now.
    static ZelmoDay fromMap(const Json& row, const Clock& clock = Clock::system());

    ZelmoDay withRowCount(int count) const;

    bool operator==(const ZelmoDay&) const = default;
};

}  // namespace zelmo
