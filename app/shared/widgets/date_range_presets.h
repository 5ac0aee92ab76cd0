#pragma once

#include "shared/widgets/date_range.h"

namespace zelmo {

// The shortcuts of the date-range picker, worked out from the day it is today.
class DateRangePresets {
public:
    DateRangePresets() = delete;

    // Today, Yesterday, Last 7 days, Last 30 days, This month (up to today) and Last month.
    static QList<DateRangePreset> forToday(const QDate& today);
};

}  // namespace zelmo
