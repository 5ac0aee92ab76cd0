#include "features/reports/presentation/reports_screen_providers.h"

#include "features/reports/application/reports_providers.h"
#include "shared/providers/app_clock_provider.h"

#include "base/clock.h"

namespace zelmo::reports {
namespace {

QCoro::Task<std::vector<DailyPoint>> loadCalls(std::shared_ptr<ReportsRepository> repository, QDateTime from,
                                               QDateTime now) {
    QCoro::Task<std::vector<DailyPoint>> read = repository->callsByDay(from, now);
    co_return co_await std::move(read);
}

QCoro::Task<BookingFunnel> loadFunnel(std::shared_ptr<ReportsRepository> repository, QDateTime from, QDateTime now) {
    QCoro::Task<BookingFunnel> read = repository->bookingFunnel(from, now);
    co_return co_await std::move(read);
}

QCoro::Task<std::vector<AgentPerformance>> loadAgents(std::shared_ptr<ReportsRepository> repository, QDateTime from,
                                                      QDateTime now) {
    QCoro::Task<std::vector<AgentPerformance>> read = repository->agentPerformance(from, now);
    co_return co_await std::move(read);
}

}  // namespace

const state::NotifierProvider<ValueNotifier<ReportRange>> rangeProvider{
    "reportsRange", ValueNotifier<ReportRange>::starting(ReportRange::month)};

const state::FutureProvider<std::vector<DailyPoint>> callsProvider{"reportsCalls", [](state::Ref& ref) {
    const QDateTime now = ref.watch(appClockProvider)->now();
    return loadCalls(ref.watch(reportsRepositoryProvider), ref.watch(rangeProvider).from(now), now);
}};

const state::FutureProvider<BookingFunnel> funnelProvider{"reportsFunnel", [](state::Ref& ref) {
    const QDateTime now = ref.watch(appClockProvider)->now();
    return loadFunnel(ref.watch(reportsRepositoryProvider), ref.watch(rangeProvider).from(now), now);
}};

const state::FutureProvider<std::vector<AgentPerformance>> agentsProvider{"reportsAgents", [](state::Ref& ref) {
    const QDateTime now = ref.watch(appClockProvider)->now();
    return loadAgents(ref.watch(reportsRepositoryProvider), ref.watch(rangeProvider).from(now), now);
}};

}  // namespace zelmo::reports
