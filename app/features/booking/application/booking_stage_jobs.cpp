/*
 * Carries out two session jobs on one booking: a move to a stage that may also send the
 * confirmation, and a send alone. Both fill a `BookingStageOutcome` as they go and read the
 * booking after writing, so the outcome shows stored data. Each fetches the repository once and
 * holds it, so its steps share the same one. Both override `reread` to reload the pipeline's lists
 * and the booking's history.
 */
#include "features/booking/application/booking_stage_jobs.h"

#include "features/booking/application/booking_lists_reload.h"
#include "features/booking/application/booking_providers.h"

#include "state/provider_container.h"

#include <exception>

namespace zelmo {

BookingMove::BookingMove(state::ProviderContainer& container, ActionReporter reporter, QString bookingId, BookingStatus status,
                         std::optional<QString> note)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Moving the booking to ") + status.label()),
      m_bookingId(std::move(bookingId)), m_status(status), m_note(std::move(note)) {}

QCoro::Task<BookingStageOutcome> BookingMove::run() {
    co_return co_await step(moveThenSend());
}

void BookingMove::reread() { reloadBookingLists(container(), m_bookingId); }

QCoro::Task<BookingStageOutcome> BookingMove::moveThenSend() {
    const std::shared_ptr<BookingRepository> repository = container().read(bookingRepositoryProvider);
    BookingStageOutcome outcome;
    // The members are passed as copies, since the later steps and `reread` still need the id.
    co_await step(repository->setStatus(m_bookingId, m_note, m_status));
    outcome.booking = co_await step(repository->booking(m_bookingId));
    // A move to another stage ends here with `sent` empty. So does a move to confirmed whose
    // booking is gone or reads back as, say, returned.
    if (m_status != BookingStatus::confirmed || !outcome.booking ||
        outcome.booking->bookingStatus != BookingStatus::confirmed) {
        co_return outcome;
    }
    outcome.sent = co_await step(repository->sendConfirmation(m_bookingId));
    // The first read was taken before the send and lacks the delivery recorded since, so this one
    // replaces it. If the row is gone by now, `booking` becomes empty while `sent` stays set.
    outcome.booking = co_await step(repository->booking(m_bookingId));
    co_return outcome;
}

BookingConfirmationSend::BookingConfirmationSend(state::ProviderContainer& container, ActionReporter reporter,
                                                 QString bookingId)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Sending the booking confirmation")),
      m_bookingId(std::move(bookingId)) {}

QCoro::Task<BookingStageOutcome> BookingConfirmationSend::run() {
    const std::shared_ptr<BookingRepository> repository = container().read(bookingRepositoryProvider);
    BookingStageOutcome outcome;
    outcome.sent = co_await step(repository->sendConfirmation(m_bookingId));
    outcome.booking = co_await step(repository->booking(m_bookingId));
    co_return outcome;
}

void BookingConfirmationSend::reread() { reloadBookingLists(container(), m_bookingId); }

}  // namespace zelmo
