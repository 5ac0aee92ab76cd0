/*
 * Performs a stage move or a confirmation send as one chain of awaited repository calls that ends
 * with the booking as it is now stored. A move that reads back confirmed goes on into the same
 * send-and-read chain that a plain send uses. The calls run strictly one after another, so an
 * exception from one keeps the later ones from starting. Both public methods hand their chain to
 * `finishedBy` together with the caller's `reload`.
 */
#include "features/booking/application/booking_stage_actions.h"

#include "core/utils/async/while_alive.h"

namespace zelmo {
namespace {

// The confirmation, then the booking read again with the delivery it now records.
QCoro::Task<BookingStageActions::Outcome> sendThenRead(std::shared_ptr<BookingRepository> repository, QString bookingId) {
    BookingStageActions::Outcome outcome;
    QCoro::Task<ConfirmationSendResult> sending = repository->sendConfirmation(bookingId);
    outcome.sent = co_await std::move(sending);
    QCoro::Task<std::optional<Booking>> reading = repository->booking(bookingId);
    outcome.booking = co_await std::move(reading);
    co_return outcome;
}

QCoro::Task<BookingStageActions::Outcome> moveThenSend(std::shared_ptr<BookingRepository> repository, QString bookingId,
                                                       BookingStatus status, std::optional<QString> note) {
    // `bookingId` is copied because the read and the send need it again; `note` is used once, so
    // it is moved.
    QCoro::Task<> moving = repository->setStatus(bookingId, std::move(note), status);
    co_await std::move(moving);
    QCoro::Task<std::optional<Booking>> reading = repository->booking(bookingId);
    const std::optional<Booking> moved = co_await std::move(reading);
    // The send needs a request for confirmed, a row that can still be read and a stage that reads
    // back as confirmed. If confirmed was asked for but the row reads back pending, no
    // confirmation goes out and `sent` stays empty.
    if (status != BookingStatus::confirmed || !moved || moved->bookingStatus != BookingStatus::confirmed) {
        co_return BookingStageActions::Outcome{.booking = moved, .sent = std::nullopt};
    }
    // The send reads the booking again, so `moved` is dropped in favour of that newer copy.
    QCoro::Task<BookingStageActions::Outcome> sending = sendThenRead(std::move(repository), std::move(bookingId));
    co_return co_await std::move(sending);
}

}  // namespace

QCoro::Task<BookingStageActions::Outcome> BookingStageActions::move(std::shared_ptr<BookingRepository> repository,
                                                                    QString bookingId, BookingStatus status,
                                                                    std::optional<QString> note, std::function<void()> reload) {
    // The chain takes its arguments by value, so it holds its own share of the repository while it
    // runs.
    return finishedBy(moveThenSend(std::move(repository), std::move(bookingId), status, std::move(note)), std::move(reload));
}

QCoro::Task<BookingStageActions::Outcome> BookingStageActions::sendConfirmation(std::shared_ptr<BookingRepository> repository,
                                                                                QString bookingId, std::function<void()> reload) {
    return finishedBy(sendThenRead(std::move(repository), std::move(bookingId)), std::move(reload));
}

}  // namespace zelmo
