#pragma once

#include "db/pg_connection.h"

#include <QDateTime>

namespace zelmo::seed {

// What the attendance step added; nothing when it ran before.
struct AttendanceOutcome {
    bool added = false;
    long long staff = 0;
    long long sessions = 0;
};

// Fourteen business days of sessions for twelve staff members who cannot sign in (the eight agents
// of PeopleSeed and four admins added here): closed, auto-closed, corrected and, today, open ones. Added once per database in one transaction kept out of
// the change feed, marked in zelmo_meta.demo_seed as "attendance". The days and times are drawn from a
// hash of the person and the day, so the same database always gets the same pattern.
class AttendanceSeed {
public:
    static constexpr int kAddedStaff = 4;
    static constexpr int kDays = 14;

    static AttendanceOutcome run(gateway::PgConnection& db, const QDateTime& now);
};

}  // namespace zelmo::seed
