#pragma once

#include <QString>

namespace zelmo::testing {

// A throw-away booking category for tests that need bookings of their own (a booking cannot exist
// without a category): made on construction, removed with every booking in it on destruction. Rows
// are written as the database owner (BackendDatabase), since no client deletes bookings.
class ScratchBookingCategory {
public:
    explicit ScratchBookingCategory(const QString& tag);
    ~ScratchBookingCategory();
    ScratchBookingCategory(const ScratchBookingCategory&) = delete;
    ScratchBookingCategory& operator=(const ScratchBookingCategory&) = delete;

    const QString& id() const { return m_id; }

private:
    QString m_id;
};

}  // namespace zelmo::testing
