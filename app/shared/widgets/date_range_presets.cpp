/*
 * Works out the shortcut ranges from one given day by plain date arithmetic.
 */
#include "shared/widgets/date_range_presets.h"

namespace zelmo {

QList<DateRangePreset> DateRangePresets::forToday(const QDate& today) {
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate lastMonthStart = monthStart.addMonths(-1);
    // Both ends count, so an offset is one less than the number of days: for 10 March, "Last 7
    // days" starts on 4 March.
    return {
        {QStringLiteral("Today"), {today, today}},
        {QStringLiteral("Yesterday"), {today.addDays(-1), today.addDays(-1)}},
        {QStringLiteral("Last 7 days"), {today.addDays(-6), today}},
        {QStringLiteral("Last 30 days"), {today.addDays(-29), today}},
        {QStringLiteral("This month"), {monthStart, today}},
        {QStringLiteral("Last month"), {lastMonthStart, monthStart.addDays(-1)}},
    };
}

}  // namespace zelmo
