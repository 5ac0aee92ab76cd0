/*
 * Sends all the ids to the repository in one bulk call, then refreshes the lists and empties the
 * selection.
 */
#include "features/booking/application/booking_bulk_move.h"

#include "features/booking/application/booking_lists_reload.h"
#include "features/booking/application/booking_providers.h"
#include "features/booking/application/booking_screen_providers.h"

#include "state/provider_container.h"

namespace zelmo {

BookingBulkMove::BookingBulkMove(state::ProviderContainer& container, ActionReporter reporter, std::vector<QString> bookingIds,
                                 BookingStatus status, std::optional<QString> note)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Moving the bookings")),
      m_bookingIds(std::move(bookingIds)), m_status(status), m_note(std::move(note)) {}

QCoro::Task<> BookingBulkMove::run() {
    const std::shared_ptr<BookingRepository> repository = container().read(bookingRepositoryProvider);
    co_await step(repository->setStatusBulk(m_bookingIds, m_note, m_status));
    // The refresh and the clearing of the ticks wait for the step to complete, so they do not run
    // for a move still under way.
    reloadBookingLists(container());
    container().notifier(booking_pipeline::selectionProvider).set({});
}

}  // namespace zelmo
