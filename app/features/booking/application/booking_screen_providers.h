#pragma once

#include "features/booking/data/booking_repository.h"
#include "features/booking/domain/booking.h"
#include "features/booking/domain/booking_status.h"
#include "shared/providers/value_notifier.h"

#include "state/future_provider.h"
#include "state/notifier_provider.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

// The booking pipeline's own state. The tab, the filters and the selection live for the whole run,
// so leaving the page, coming back or signing in as someone else finds them as they were.
namespace zelmo::booking_pipeline {

// The stage shown; returned bookings are listed under pending.
extern const state::NotifierProvider<ValueNotifier<BookingStatus>> tabProvider;
// The category shown, by id; none shows every category.
extern const state::NotifierProvider<ValueNotifier<std::optional<QString>>> categoryFilterProvider;
// The search text as typed.
extern const state::NotifierProvider<ValueNotifier<QString>> searchProvider;
// The ids of the bookings ticked for a bulk move; ids that are no longer listed stay ticked.
extern const state::NotifierProvider<ValueNotifier<QSet<QString>>> selectionProvider;

// The bookings of the chosen stage, narrowed by the category and the search, an agent's own only.
// Loads again when any of those, the signed-in profile or the backend's data changes; empty while
// nobody is signed in.
extern const state::FutureProvider<std::vector<Booking>> bookingsProvider;

// The number of bookings per stage, narrowed by the category alone (not by the search, nor to an
// agent's own); none while nobody is signed in. Loads again with the category, the signed-in
// profile and the backend's data, and whenever the page reloads its list (by hand, after a move,
// on the change feed); a search keystroke or a change of tab does not recount.
extern const state::FutureProvider<BookingRepository::StatusCounts> countsProvider;

}  // namespace zelmo::booking_pipeline
