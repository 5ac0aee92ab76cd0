/*
 * Runs the time-in and time-out jobs. Each one reads the repository, awaits its write through
 * step(), and only then invalidates the attendance providers, so that the reload sees the stored
 * result. An exception from the write skips the reload.
 */
#include "features/attendance/application/attendance_clock_jobs.h"

#include "features/attendance/application/attendance_providers.h"

#include "state/provider_container.h"

namespace zelmo {
namespace {

// Shared by both jobs, so a new provider that depends on the user's clock needs adding only here.
void reloadEveryAttendanceList(state::ProviderContainer& container) {
    container.invalidate(currentSessionProvider);
    container.invalidate(attendanceListProvider);
    container.invalidate(attendanceSummaryProvider);
    container.invalidate(myAttendanceProvider);
    container.invalidate(timedInUserIdsProvider);
}

}  // namespace

AttendanceTimeIn::AttendanceTimeIn(state::ProviderContainer& container, ActionReporter reporter)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Timing in")) {}

QCoro::Task<std::optional<AttendanceRecord>> AttendanceTimeIn::run() {
    const std::shared_ptr<AttendanceRepository> repository = container().read(attendanceRepositoryProvider);
    std::optional<AttendanceRecord> opened = co_await step(repository->timeIn());
    reloadEveryAttendanceList(container());
    co_return opened;
}

AttendanceTimeOut::AttendanceTimeOut(state::ProviderContainer& container, ActionReporter reporter)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Timing out")) {}

QCoro::Task<bool> AttendanceTimeOut::run() {
    const std::shared_ptr<AttendanceRepository> repository = container().read(attendanceRepositoryProvider);
    const bool closed = co_await step(repository->timeOut());
    // Runs for false too: if no session was open, the lists on screen may be out of date.
    reloadEveryAttendanceList(container());
    co_return closed;
}

}  // namespace zelmo
