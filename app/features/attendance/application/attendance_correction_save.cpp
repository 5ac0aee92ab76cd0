/*
 * Writes one corrected attendance session and then has the supervisors' list and summary load
 * again. The job owns copies of its values, since run() takes no arguments.
 */
#include "features/attendance/application/attendance_correction_save.h"

#include "features/attendance/application/attendance_providers.h"

#include "state/provider_container.h"

namespace zelmo {

AttendanceCorrectionSave::AttendanceCorrectionSave(state::ProviderContainer& container, ActionReporter reporter,
                                                   QString recordId, QString reason, QDateTime timeIn,
                                                   std::optional<QDateTime> timeOut)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Saving the correction")), m_recordId(std::move(recordId)),
      m_reason(std::move(reason)), m_timeIn(std::move(timeIn)), m_timeOut(std::move(timeOut)) {}

QCoro::Task<> AttendanceCorrectionSave::run() {
    const std::shared_ptr<AttendanceRepository> repository = container().read(attendanceRepositoryProvider);
    // The invalidations below must wait for this write, or the reload could fetch the old times.
    // If it throws, they are skipped and m_timeOut, which may be empty, changes nothing on screen.
    co_await step(repository->correct(m_recordId, m_reason, m_timeIn, m_timeOut));
    container().invalidate(attendanceListProvider);
    container().invalidate(attendanceSummaryProvider);
}

}  // namespace zelmo
