#pragma once

#include "features/auth/domain/profile.h"
#include "features/booking/domain/booking.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// What the booking detail offers the signed-in user on one booking. The booking's agent is its owner;
// admins and super admins are supervisors; one person may be both, and nobody signed in is neither.
struct BookingDetailActions {
    bool isOwner = false;
    bool isSupervisor = false;
    // The owner's "Edit" ("Fix and resubmit" while returned) and "Request edit".
    bool edit = false;
    bool requestEdit = false;
    // The supervisor's buttons; `moveTargets` empty means no "Move" menu.
    bool returnToAgent = false;
    bool reject = false;
    std::vector<BookingStatus> moveTargets;
    bool confirm = false;

    static BookingDetailActions of(const Booking& booking, const std::optional<Profile>& viewer);

    // The label of the owner's edit button for this booking.
    static QString editLabel(const Booking& booking);
};

}  // namespace zelmo
