#pragma once

#include "db/pg_connection.h"

#include <QDateTime>

namespace zelmo::seed {

// What the report bookings step added; nothing when it ran before.
struct ReportBookingsOutcome {
    bool added = false;
    long long categories = 0;
    long long bookings = 0;
};

// Bookings for the reports: eight more categories, so that twelve are in use, and bookings by the
// staff spread over the last ninety days in every active category and every stage, each with the
// history that led to its stage. Added once per database in one transaction kept out of the
// change feed, marked in zelmo_meta.demo_seed as "report_bookings"; drawn from a fixed seed.
class ReportBookingsSeed {
public:
    static constexpr int kAddedCategories = 8;
    static constexpr int kBookings = 360;
    static constexpr int kDays = 90;

    static ReportBookingsOutcome run(gateway::PgConnection& db, const QDateTime& now);
};

}  // namespace zelmo::seed
