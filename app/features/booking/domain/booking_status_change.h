#pragma once

#include "base/json.h"
#include "features/booking/domain/booking_status.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// One entry of a booking's stage history (a row of "booking_status_history", written by the backend).
struct BookingStatusChange {
    BookingStatus toStatus = BookingStatus::pending;
    // None for the entry that created the booking.
    std::optional<BookingStatus> fromStatus;
    std::optional<QString> changedByName;
    std::optional<QString> note;
    std::optional<QDateTime> createdAt;

    // Throws RowTypeError for a column of the wrong JSON type.
    static BookingStatusChange fromMap(const Json& row);

    bool operator==(const BookingStatusChange&) const = default;
};

}  // namespace zelmo
