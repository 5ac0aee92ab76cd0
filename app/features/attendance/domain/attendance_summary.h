#pragma once

#include "base/json.h"

#include <QDateTime>

namespace zelmo {

// The figures of one business day for the supervisors' view.
struct AttendanceSummary {
    int totalAgents = 0;
    int timedIn = 0;
    int availableNow = 0;
    int timedOutToday = 0;
    int absentToday = 0;
    double averageHours = 0;

    // Counts from the active agents' rows ("id", "presence") and the day's sessions ("user_id",
    // "time_in", "time_out", "total_hours"). Only agents count: someone else's session adds neither a
    // person nor hours, so the average is over the hours of the agents it divides by. An open session
    // counts its whole minutes up to `now`.
    static AttendanceSummary count(const Json& agents, const Json& sessions, const QDateTime& now);

    bool operator==(const AttendanceSummary&) const = default;
};

}  // namespace zelmo
