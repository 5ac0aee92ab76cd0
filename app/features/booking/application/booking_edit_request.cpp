/*
 * Sends a request to edit one booking, with a note, as a session job.
 */
#include "features/booking/application/booking_edit_request.h"

#include "features/booking/application/booking_providers.h"

#include "state/provider_container.h"

namespace zelmo {

BookingEditRequest::BookingEditRequest(state::ProviderContainer& container, ActionReporter reporter, QString bookingId,
                                       QString note)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Asking for an edit")), m_bookingId(std::move(bookingId)),
      m_note(std::move(note)) {}

QCoro::Task<> BookingEditRequest::run() {
    const std::shared_ptr<BookingRepository> repository = container().read(bookingRepositoryProvider);
    // Nothing is reloaded afterwards, unlike in the jobs that change categories or move bookings.
    co_await step(repository->requestEdit(m_bookingId, m_note));
}

}  // namespace zelmo
