#pragma once

#include "db/pg_connection.h"

#include <QDateTime>

namespace zelmo::seed {

// What the bookings step added; nothing when it ran before.
struct BookingsOutcome {
    bool added = false;
    long long bookings = 0;
    long long templates = 0;
};

// The booking pipeline's demo (BookingDemoPlan) in the active categories of the leads step, plus the
// inactive past category, the confirmation templates and the outgoing-mail identity; added once per
// database in one transaction kept out of the change feed and marked in zelmo_meta.demo_seed as
// "bookings". Runs after the leads step.
class BookingSeed {
public:
    static BookingsOutcome run(gateway::PgConnection& db, const QDateTime& now);
};

}  // namespace zelmo::seed
