#pragma once

#include "db/pg_connection.h"

#include <base/clock.h>

#include <chrono>

namespace zelmo::gateway {

class JobScheduler;

// Closes attendance sessions that were left open longer than the settings allow, at time in plus
// that allowance, as auto-closed. "Now" is the gateway's clock, so tests move it instead of waiting.
class AttendanceAutoClose {
public:
    AttendanceAutoClose(PgConnection& db, Clock& clock) : m_db(db), m_clock(clock) {}

    void schedule(JobScheduler& scheduler, std::chrono::milliseconds interval);
    // Returns how many sessions it closed.
    long long run();

private:
    PgConnection& m_db;
    Clock& m_clock;
};

}  // namespace zelmo::gateway
