#pragma once

#include "features/auth/application/session_job.h"
#include "features/booking/domain/booking_status.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// Moves the ticked bookings to one stage, in order, stopping at the first refusal (those moved before it
// stay moved). Once all have moved the pipeline's lists load again and nothing is ticked any more.
class BookingBulkMove final : public SessionJobOf<void> {
public:
    BookingBulkMove(state::ProviderContainer& container, ActionReporter reporter, std::vector<QString> bookingIds,
                    BookingStatus status, std::optional<QString> note);

private:
    QCoro::Task<> run() override;

    std::vector<QString> m_bookingIds;
    BookingStatus m_status;
    std::optional<QString> m_note;
};

}  // namespace zelmo
