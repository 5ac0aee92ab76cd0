#pragma once

#include "features/booking/data/booking_repository.h"
#include "features/booking/domain/booking.h"
#include "features/booking/domain/booking_status.h"
#include "features/booking/domain/confirmation_send_result.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zelmo {

// A supervisor's actions on one booking, each one piece of work that runs to its end whatever happens to
// the panel that asked for it: the write, what must follow it (the client's confirmation after a move to
// confirmed), a re-read of the booking, and `reload` (the lists that show it), which follows every
// attempt, failed ones too, since a failure may come after the first write went through.
class BookingStageActions {
public:
    BookingStageActions() = delete;

    struct Outcome {
        std::optional<Booking> booking;              // as read back; none when it can no longer be read
        std::optional<ConfirmationSendResult> sent;  // the confirmation service's report, when one went out
    };

    // Moves the booking to `status`; a move to confirmed that reads back confirmed sends the confirmation.
    // A failed move sends nothing.
    static QCoro::Task<Outcome> move(std::shared_ptr<BookingRepository> repository, QString bookingId, BookingStatus status,
                                     std::optional<QString> note, std::function<void()> reload);
    // Sends (or sends again) the confirmation of a confirmed booking.
    static QCoro::Task<Outcome> sendConfirmation(std::shared_ptr<BookingRepository> repository, QString bookingId,
                                                 std::function<void()> reload);
};

}  // namespace zelmo
