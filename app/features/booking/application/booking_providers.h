#pragma once

#include "features/booking/data/booking_repository.h"
#include "features/booking/domain/booking_category.h"

#include "state/future_provider.h"
#include "state/provider.h"
#include "state/stream_provider.h"

#include <QString>

#include <memory>
#include <vector>

namespace zelmo {

// A new repository after every change the backend reports, so every list built on it loads again.
extern const state::Provider<std::shared_ptr<BookingRepository>> bookingRepositoryProvider;

// Every booking category, by sort order then name (both descending). Loads again when the signed-in
// profile changes and after every database revision; application-wide, never disposed.
extern const state::FutureProvider<std::vector<BookingCategory>> bookingCategoriesProvider;

// 0 once the live subscription to "bookings" is in place, then one more for every change the user
// may see (and after a reconnect, which may have missed some): a value different from the one
// before tells the booking screens to load their lists again. Stays subscribed once watched; a
// subscription the server ends for good ends it with that error.
extern const state::StreamProvider<int> bookingsChangeProvider;

// The same counter for one booking, by id. Disposed once nothing listens, so closed panels keep no
// subscription open.
extern const state::StreamProviderFamily<int, QString> bookingChangeProvider;

}  // namespace zelmo
