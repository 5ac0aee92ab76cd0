/*
 * Loads the live board's named calls and today's totals, each started again by an emission of the
 * live call list, whose rows neither load uses.
 */
#include "features/calls/application/active_calls_providers.h"

#include "features/calls/application/active_calls_provider.h"
#include "features/calls/application/call_repository_provider.h"
#include "shared/providers/ui_clock_provider.h"

#include <QTime>

namespace zelmo {

const state::FutureProvider<std::vector<CallLog>> activeCallDetailsProvider{
    "activeCallDetails", [](state::Ref& ref) -> QCoro::Task<std::vector<CallLog>> {
        // The live list is only the cue to load again; its rows carry no names.
        ref.watch(activeCallsProvider);
        const std::shared_ptr<CallRepository> repository = ref.watch(callRepositoryProvider);
        co_return co_await repository->activeWithDetail();
    }};

const state::FutureProvider<CallStats> todayCallStatsProvider{
    "todayCallStats", [](state::Ref& ref) -> QCoro::Task<CallStats> {
        ref.watch(activeCallsProvider);
        // This local pointer keeps the repository alive until the load ends, even if the provider
        // replaces it meanwhile.
        const std::shared_ptr<CallRepository> repository = ref.watch(callRepositoryProvider);
        // The clock is read, not watched, so it triggers no reload; each load works out the local
        // day anew.
        const QDate today = ref.read(uiClockProvider)->now().toLocalTime().date();
        co_return co_await repository->statsSince(QDateTime(today, QTime(0, 0)));
    }};

}  // namespace zelmo
