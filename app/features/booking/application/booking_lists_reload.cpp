/*
 * Invalidates the pipeline's providers, so their results are fetched afresh instead of being
 * patched with the changed booking.
 */
#include "features/booking/application/booking_lists_reload.h"

#include "features/booking/application/booking_detail_providers.h"
#include "features/booking/application/booking_screen_providers.h"

#include "state/provider_container.h"

namespace zelmo {

void reloadBookingLists(state::ProviderContainer& container, const QString& changedBookingId) {
    // An empty id, the default, names no booking, so there is no history to drop.
    if (!changedBookingId.isEmpty()) {
        container.invalidate(bookingDetailHistoryProvider(changedBookingId));
    }
    container.invalidate(booking_pipeline::bookingsProvider);
    container.invalidate(booking_pipeline::countsProvider);
}

}  // namespace zelmo
