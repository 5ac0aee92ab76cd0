/*
 * Adds up daily call counts and words a share as a percent text.
 */
#include "features/dashboard/application/dashboard_figures.h"

#include <cmath>

namespace zelmo {

DashboardFigures::CallTotals DashboardFigures::callTotals(const std::vector<DailyPoint>& days) {
    CallTotals totals;
    for (const DailyPoint& day : days) {
        totals.inbound += day.inbound;
        totals.outbound += day.outbound;
        totals.answered += day.answered;
    }
    return totals;
}

QString DashboardFigures::percent(int part, int whole) {
    if (whole == 0) {
        return QStringLiteral("0%");
    }
    // The 100.0 makes the product a double, so nothing is cut off before rounding: 2 of 3 gives
    // 66.67 and reads "67%".
    return QStringLiteral("%1%").arg(std::lround(part * 100.0 / whole));
}

}  // namespace zelmo
