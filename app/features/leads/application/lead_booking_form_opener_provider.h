#pragma once

#include "features/booking/domain/booking_prefill.h"

#include "state/provider.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class QWidget;

namespace zelmo {

// Opens the booking form over `parent`, filled from the prefill when one is given; completes with
// true once a booking was saved.
using LeadBookingFormOpener = std::function<QCoro::Task<bool>(QWidget* parent, std::optional<BookingPrefill> prefill)>;

// How the leads screen opens the booking form. Empty until bookings exist (the bookings feature
// overrides it); while it is empty the screen offers no booking actions.
inline const state::Provider<LeadBookingFormOpener> leadBookingFormOpenerProvider{
    "leadBookingFormOpener", state::Provider<LeadBookingFormOpener>::constant({})};

}  // namespace zelmo
