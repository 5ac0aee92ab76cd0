/*
 * Defines the data sources behind the dashboard cards. The three report figures share one range
 * start and each runs up to the clock's time when its own build starts. Today's attendance instead
 * follows the business day and the people timed in, and is built again when either changes.
 */
#include "features/dashboard/application/dashboard_providers.h"

#include "features/attendance/application/attendance_providers.h"
#include "features/attendance/domain/attendance_filter.h"
#include "features/reports/application/reports_providers.h"
#include "features/reports/domain/report_range.h"
#include "shared/providers/app_clock_provider.h"

#include "base/clock.h"

#include <memory>
#include <optional>

namespace zelmo::dashboard {
namespace {

// Takes the repository by value, so the coroutine keeps it alive while it is suspended.
QCoro::Task<std::vector<AttendanceRecord>> loadDay(std::shared_ptr<AttendanceRepository> repository,
                                                   std::optional<QDateTime> day) {
    if (!day) {
        // The business day is still loading; this build gives way to the next once it arrives.
        QCoro::Task<QDateTime> asked = repository->businessToday();
        day = co_await std::move(asked);
    }
    AttendanceFilter filter;
    // Both ends are the same day, so the list covers that one day.
    filter.from = *day;
    filter.to = *day;
    QCoro::Task<std::vector<AttendanceRecord>> read = repository->list(std::move(filter));
    co_return co_await std::move(read);
}

QDateTime now(state::Ref& ref) { return ref.read(appClockProvider)->now(); }

}  // namespace

const state::Provider<QDateTime> rangeStartProvider{"dashboardRangeStart", [](state::Ref& ref) {
    return ReportRange(ReportRange::month).from(now(ref));
}};

const state::FutureProvider<std::vector<DailyPoint>> callsProvider{"dashboardCalls", [](state::Ref& ref) {
    // Watching the repository builds the figures again when it is replaced. The range start and
    // the clock are merely read, so passing time alone triggers nothing.
    std::shared_ptr<ReportsRepository> repository = ref.watch(reportsRepositoryProvider);
    return readCallsByDay(std::move(repository), ref.read(rangeStartProvider), now(ref));
}};

const state::FutureProvider<BookingFunnel> bookingsProvider{"dashboardBookings", [](state::Ref& ref) {
    std::shared_ptr<ReportsRepository> repository = ref.watch(reportsRepositoryProvider);
    return readBookingFunnel(std::move(repository), ref.read(rangeStartProvider), now(ref));
}};

const state::FutureProvider<std::vector<AgentPerformance>> agentsProvider{"dashboardAgents", [](state::Ref& ref) {
    std::shared_ptr<ReportsRepository> repository = ref.watch(reportsRepositoryProvider);
    return readAgentPerformance(std::move(repository), ref.read(rangeStartProvider), now(ref));
}};

const state::FutureProvider<std::vector<AttendanceRecord>> attendanceTodayProvider{
    "dashboardAttendanceToday",
    [](state::Ref& ref) {
        // Watched just for the rebuild: the value is dropped, but a change in it reads the rows
        // again.
        ref.watch(timedInUserIds());
        const auto today = ref.watch(businessDay());
        // An empty day makes loadDay ask the repository for it.
        return loadDay(ref.watch(attendanceRepositoryProvider), today.valueOrNull());
    },
    state::autoDispose};

}  // namespace zelmo::dashboard
