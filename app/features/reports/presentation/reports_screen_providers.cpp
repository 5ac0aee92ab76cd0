/*
 * Defines the chosen range, which starts at a month, and the three reads of figures that depend on
 * it. The reads watch the range and the repository, so a change of either makes them run again.
 */
#include "features/reports/presentation/reports_screen_providers.h"

#include "features/reports/application/reports_providers.h"
#include "shared/providers/app_clock_provider.h"

#include "base/clock.h"

namespace zelmo::reports {

const state::NotifierProvider<ValueNotifier<ReportRange>> rangeProvider{
    "reportsRange", ValueNotifier<ReportRange>::starting(ReportRange::month)};

const state::FutureProvider<std::vector<DailyPoint>> callsProvider{"reportsCalls", [](state::Ref& ref) {
    // One reading of the clock serves both ends of the period, so they can't drift apart. Watching
    // the provider follows the clock object, not the passing of time: the end stays put until the
    // next read.
    const QDateTime now = ref.watch(appClockProvider)->now();
    return readCallsByDay(ref.watch(reportsRepositoryProvider), ref.watch(rangeProvider).from(now), now);
}};

const state::FutureProvider<BookingFunnel> funnelProvider{"reportsFunnel", [](state::Ref& ref) {
    const QDateTime now = ref.watch(appClockProvider)->now();
    return readBookingFunnel(ref.watch(reportsRepositoryProvider), ref.watch(rangeProvider).from(now), now);
}};

const state::FutureProvider<std::vector<AgentPerformance>> agentsProvider{"reportsAgents", [](state::Ref& ref) {
    const QDateTime now = ref.watch(appClockProvider)->now();
    return readAgentPerformance(ref.watch(reportsRepositoryProvider), ref.watch(rangeProvider).from(now), now);
}};

}  // namespace zelmo::reports
