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
using BookingFormOpener = std::function<QCoro::Task<bool>(QWidget* parent, std::optional<BookingPrefill> prefill)>;

// How other features open the booking form: this feature's form. While it is empty (tests may make
// it so) a screen offers no booking actions.
extern const state::Provider<BookingFormOpener> bookingFormOpenerProvider;

}  // namespace zelmo
