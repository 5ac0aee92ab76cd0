#pragma once

#include "base/json.h"
#include "features/reports/domain/agent_performance.h"
#include "features/reports/domain/booking_funnel.h"
#include "features/reports/domain/daily_point.h"

#include <QDateTime>

#include <vector>

namespace zelmo {

// The reports' figures counted from the backend's rows (JSON arrays of objects). Throws RowTypeError
// for a row of an unexpected shape.
class ReportCounting {
public:
    ReportCounting() = delete;

    // One point for every local calendar day from `from` through `to` (both local times), oldest first,
    // whatever daylight-saving change lies between; calls whose start cannot be read count nowhere.
    static std::vector<DailyPoint> callsByDay(const Json& calls, const QDateTime& from, const QDateTime& to);
    static BookingFunnel bookingFunnel(const Json& bookings);
    // The profiles' activity, for those with any, most calls first.
    static std::vector<AgentPerformance> agentPerformance(const Json& profiles, const Json& calls, const Json& bookings,
                                                          const Json& leads);
    // The local midnight that starts `time`'s local date.
    static QDateTime midnight(const QDateTime& time);
};

}  // namespace zelmo
