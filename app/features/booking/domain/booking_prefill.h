#pragma once

#include <QString>

#include <optional>

namespace zelmo {

// What a new booking starts from when it is made from a lead. The booking form takes each value as
// the fallback of its field, and stores the lead and the contact with the booking.
struct BookingPrefill {
    std::optional<QString> leadId;
    std::optional<QString> contactId;
    std::optional<QString> name;
    std::optional<QString> number;
    std::optional<QString> email;
    std::optional<QString> categoryId;
    // The name of the lead's import batch.
    std::optional<QString> leadsSource;

    bool operator==(const BookingPrefill&) const = default;
};

}  // namespace zelmo
