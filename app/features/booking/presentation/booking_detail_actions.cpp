/*
 * Works out which actions a viewer may be offered on a booking, from the viewer's id and role and
 * the booking's status. Owner and supervisor rights are set independently, so someone who is both
 * gets both sets. The result is a plain value that changes nothing.
 */
#include "features/booking/presentation/booking_detail_actions.h"

namespace zelmo {
namespace {

bool isSupervisorRole(AppRole role) { return role == AppRole::admin || role == AppRole::superAdmin; }

bool isWorkingStage(BookingStatus status) {
    return status == BookingStatus::calling || status == BookingStatus::voiceMail || status == BookingStatus::hangup;
}

}  // namespace

BookingDetailActions BookingDetailActions::of(const Booking& booking, const std::optional<Profile>& viewer) {
    BookingDetailActions actions;
    if (!viewer) {
        return actions;
    }
    const BookingStatus status = booking.bookingStatus;
    // Without the empty check, a viewer with no id would own a booking that has no agent id.
    actions.isOwner = !viewer->id().isEmpty() && viewer->id() == booking.agentId;
    actions.isSupervisor = isSupervisorRole(viewer->role());
    if (actions.isOwner) {
        // Pending and returned bookings are still the agent's to change; past that, an edit needs the
        // unlock that an edit request gives.
        actions.edit = status == BookingStatus::pending || status == BookingStatus::returned || booking.editRequested;
        // A booking in calling offers only the request; once editRequested is set, it offers the
        // edit instead.
        actions.requestEdit = isWorkingStage(status) && !booking.editRequested;
    }
    if (actions.isSupervisor) {
        // A confirmed booking leaves a supervisor only reject, while a rejected one can still be
        // confirmed or moved.
        actions.returnToAgent = status != BookingStatus::confirmed && status != BookingStatus::rejected;
        actions.reject = status != BookingStatus::rejected;
        actions.confirm = status != BookingStatus::confirmed;
        if (status != BookingStatus::confirmed) {
            for (const BookingStatus target :
                 {BookingStatus::pending, BookingStatus::calling, BookingStatus::voiceMail, BookingStatus::hangup}) {
                // The present stage is left out: voiceMail gives pending, calling and hangup,
                // while returned gives all four.
                if (target != status) {
                    actions.moveTargets.push_back(target);
                }
            }
        }
    }
    return actions;
}

QString BookingDetailActions::editLabel(const Booking& booking) {
    return booking.bookingStatus == BookingStatus::returned ? QStringLiteral("Fix and resubmit") : QStringLiteral("Edit");
}

}  // namespace zelmo
