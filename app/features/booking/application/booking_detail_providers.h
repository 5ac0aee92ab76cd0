#pragma once

#include "features/booking/domain/booking_status_change.h"

#include "state/future_provider.h"

#include <QString>

#include <vector>

namespace zelmo {

// A booking's stage history by booking id, newest first, for the booking detail. Kept for the whole
// run; the detail invalidates its booking's entry whenever it reads the booking again.
extern const state::FutureProviderFamily<std::vector<BookingStatusChange>, QString> bookingDetailHistoryProvider;

}  // namespace zelmo
