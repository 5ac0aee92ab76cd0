/*
 * Runs one of two paths, chosen by whether the form names a booking: without an id it inserts,
 * otherwise it updates and may then resubmit. The reloads come after the writes, so the lists read
 * what was stored.
 */
#include "features/booking/application/booking_save.h"

#include "features/booking/application/booking_lists_reload.h"
#include "features/booking/application/booking_providers.h"
#include "features/leads/application/lead_repository_provider.h"

#include "state/provider_container.h"

namespace zelmo {

// The label looks at `form` before it is moved into `m_form`, because the base class is
// initialised first.
BookingSave::BookingSave(state::ProviderContainer& container, ActionReporter reporter, Form form)
    : SessionJobOf(container, std::move(reporter),
                   form.bookingId ? QStringLiteral("Saving the booking") : QStringLiteral("Submitting the booking")),
      m_form(std::move(form)) {}

QCoro::Task<> BookingSave::run() {
    const std::shared_ptr<BookingRepository> repository = container().read(bookingRepositoryProvider);
    if (!m_form.bookingId) {
        // The values are moved out of the form here and in the update below, so `run` cannot be
        // repeated on the same job.
        Json values = std::move(m_form.values);
        if (m_form.leadId) {
            values["lead_id"] = m_form.leadId->toStdString();
        }
        if (m_form.contactId) {
            values["contact_id"] = m_form.contactId->toStdString();
        }
        co_await step(repository->createBooking(std::move(values)));
        reloadBookingLists(container());
        if (m_form.leadId) {
            // The lead lists show which of their leads have a booking.
            container().invalidate(leadRepositoryProvider);
        }
        co_return;
    }
    const QString id = *m_form.bookingId;
    co_await step(repository->updateBooking(id, std::move(m_form.values)));
    // The update is stored by the time this runs, so the booking goes back with its new values.
    if (m_form.resubmits) {
        co_await step(repository->resubmit(id));
    }
    reloadBookingLists(container(), id);
}

}  // namespace zelmo
