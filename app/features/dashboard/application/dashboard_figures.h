#pragma once

#include "features/reports/domain/daily_point.h"

#include <QString>

#include <vector>

namespace zelmo {

// The sums and rates of the dashboard's analytics cards.
class DashboardFigures {
public:
    DashboardFigures() = delete;

    struct CallTotals {
        int inbound = 0;
        int outbound = 0;
        int answered = 0;
        int total() const { return inbound + outbound; }
    };
    static CallTotals callTotals(const std::vector<DailyPoint>& days);

    // part x 100 / whole as a whole number (halves away from zero) and "%"; "0%" when whole is 0.
    static QString percent(int part, int whole);
};

}  // namespace zelmo
