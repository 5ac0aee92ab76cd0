#pragma once

#include "features/auth/application/session_job.h"
#include "features/booking/domain/booking.h"
#include "features/booking/domain/booking_status.h"
#include "features/booking/domain/confirmation_send_result.h"

#include <QString>

#include <optional>

namespace zelmo {

// What a supervisor's action on one booking leaves: the booking as read back, and the confirmation
// service's report when a confirmation went out.
struct BookingStageOutcome {
    std::optional<Booking> booking;              // none when it can no longer be read
    std::optional<ConfirmationSendResult> sent;
};

// Moves a booking to another stage; a move to confirmed that reads back confirmed sends the client's
// confirmation too (a failed move sends nothing). The booking is read back after each write, and the
// lists showing it and its history load again after every attempt, failed ones too, since a failure may
// come after the move went through.
class BookingMove final : public SessionJobOf<BookingStageOutcome> {
public:
    BookingMove(state::ProviderContainer& container, ActionReporter reporter, QString bookingId, BookingStatus status,
                std::optional<QString> note);

private:
    QCoro::Task<BookingStageOutcome> run() override;
    void reread() override;
    QCoro::Task<BookingStageOutcome> moveThenSend();

    QString m_bookingId;
    BookingStatus m_status;
    std::optional<QString> m_note;
};

// Sends (or sends again) the confirmation of a confirmed booking, then reads it back with the delivery
// it now records; the lists showing it load again after every attempt.
class BookingConfirmationSend final : public SessionJobOf<BookingStageOutcome> {
public:
    BookingConfirmationSend(state::ProviderContainer& container, ActionReporter reporter, QString bookingId);

private:
    QCoro::Task<BookingStageOutcome> run() override;
    void reread() override;

    QString m_bookingId;
};

}  // namespace zelmo
