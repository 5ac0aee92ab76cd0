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

    // Counts from the active agents' rows ("id", "presence") and the sessions ("user_id", "date",
    // "time_in", "time_out", "total_hours") of `day` and of the day before. Only agents count:
    // someone else's session adds neither a person nor hours, so the average is over the hours of the
    // agents it divides by. A session of the day before counts only while it is open: an agent who
    // timed in before the day turned is still at work, not absent. An open session counts its whole
    // minutes up to `now`.
    static AttendanceSummary count(const Json& agents, const Json& sessions, const QDate& day, const QDateTime& now);

    bool operator==(const AttendanceSummary&) const = default;
};

}  // namespace zelmo
