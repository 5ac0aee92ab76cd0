#pragma once

#include "features/auth/application/session_job.h"

#include <QString>

namespace zelmo {

// Asks an admin to unlock a booking for its agent to edit, with what needs changing; the booking's
// change feed brings it back unlocked.
class BookingEditRequest final : public SessionJobOf<void> {
public:
    BookingEditRequest(state::ProviderContainer& container, ActionReporter reporter, QString bookingId, QString note);

private:
    QCoro::Task<> run() override;

    QString m_bookingId;
    QString m_note;
};

}  // namespace zelmo
