#pragma once

#include "features/auth/application/session_job.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// A supervisor's correction of someone's attendance session, with the reason for it; then the
// attendance list and today's summary load again.
class AttendanceCorrectionSave final : public SessionJobOf<void> {
public:
    AttendanceCorrectionSave(state::ProviderContainer& container, ActionReporter reporter, QString recordId, QString reason,
                             QDateTime timeIn, std::optional<QDateTime> timeOut);

private:
    QCoro::Task<> run() override;

    QString m_recordId;
    QString m_reason;
    QDateTime m_timeIn;
    std::optional<QDateTime> m_timeOut;
};

}  // namespace zelmo
