#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QStringList>

namespace zelmo::seed {

// The category of the demo's past bookings: a promotion that has ended, so the category is inactive
// but still in use. Its id is fixed so that the history and the bookings demo find it by id.
struct PastBookingCategory {
    static constexpr const char* kId = "5e6d0c1a-8f3b-4c2e-9a7d-2b4f6e8a0c15";
    static constexpr const char* kName = "Winter Promo 2025";

    static Json row(const QDateTime& createdAt);
    static const QStringList& columns();
};

// Bookings rows and their stage history as the seeds insert them (as the database owner, so the
// stage, stamps and channel states are the seed's own).
struct BookingSeedColumns {
    static const QStringList& bookings();
    static const QStringList& history();
    // `values` completed with the table's defaults for the not-null columns (the bulk insert names every
    // column, so nothing falls back on its own); created_at and updated_at default to "submitted_at".
    static Json bookingRow(Json values);
};

}  // namespace zelmo::seed
