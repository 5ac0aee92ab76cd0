/*
 * Holds the filter values of the call history and turns them into two requests to the call
 * repository, one for the calls and one for their totals. Both requests build their selection with
 * selectedCalls, which watches the signed-in user and the filters that apply, so a change to one
 * of these runs both again for the same selection. The user is checked first: with nobody signed
 * in, the repository is not asked at all.
 */
#include "features/calls/presentation/call_history_providers.h"

#include "features/auth/application/signed_in_user.h"
#include "features/calls/application/call_repository_provider.h"

#include <QTime>

#include <utility>

namespace zelmo {

// Starts with everybody's calls. For other roles the value has no effect, because selectedCalls
// tests the role first.
const state::NotifierProvider<ValueNotifier<bool>> historyShowAllCallsProvider{
    "historyShowAllCalls", ValueNotifier<bool>::starting(true)};
const state::NotifierProvider<ValueNotifier<std::optional<QString>>> historyAgentProvider{
    "historyAgent", ValueNotifier<std::optional<QString>>::starting(std::nullopt)};
const state::NotifierProvider<ValueNotifier<std::optional<QString>>> historyDirectionProvider{
    "historyDirection", ValueNotifier<std::optional<QString>>::starting(std::nullopt)};
const state::NotifierProvider<ValueNotifier<std::optional<CallStatus>>> historyStatusProvider{
    "historyStatus", ValueNotifier<std::optional<CallStatus>>::starting(std::nullopt)};
const state::NotifierProvider<ValueNotifier<std::optional<DateRange>>> historyDateRangeProvider{
    "historyDateRange", ValueNotifier<std::optional<DateRange>>::starting(std::nullopt)};
const state::NotifierProvider<ValueNotifier<QString>> historySearchProvider{
    "historySearch", ValueNotifier<QString>::starting(QString())};

namespace {

// Whose calls the filters select (none: everybody's) and how; none at all while nobody is signed in.
std::optional<std::pair<std::optional<QString>, CallHistoryQuery>> selectedCalls(state::Ref& ref) {
    const std::optional<SignedInUser> signedIn = ref.watch(signedInUserProvider);
    if (!signedIn) {
        return std::nullopt;
    }
    // Only a super admin's choice counts, and the agent filter only in his all-calls view.
    const bool allCalls = signedIn->role == AppRole::superAdmin && ref.watch(historyShowAllCallsProvider);
    // The tests also decide what is watched: the all-calls switch only for a super admin, the
    // agent only in that view, so a filter that does not apply triggers no reload. An ordinary
    // user "u1" gets "u1" even if the agent filter holds "u2"; a super admin viewing all calls
    // with no agent chosen gets nullopt, meaning everybody.
    const std::optional<QString> user = allCalls ? ref.watch(historyAgentProvider) : std::optional(signedIn->id);
    CallHistoryQuery query;
    query.direction = ref.watch(historyDirectionProvider);
    query.status = ref.watch(historyStatusProvider);
    query.search = ref.watch(historySearchProvider);
    if (const std::optional<DateRange> range = ref.watch(historyDateRangeProvider)) {
        // Whole local days: the first from midnight, the last to its final millisecond.
        query.from = QDateTime(range->first, QTime(0, 0));
        // A range from 3 March to 3 March therefore runs from 00:00:00.000 to 23:59:59.999 of that
        // one day. Ending at midnight would leave out the whole last day.
        query.to = QDateTime(range->last, QTime(23, 59, 59, 999));
    }
    return std::pair(user, std::move(query));
}

}  // namespace

const state::FutureProvider<std::vector<CallLog>> callHistoryProvider{
    "callHistory", [](state::Ref& ref) -> QCoro::Task<std::vector<CallLog>> {
        // The watching is done before the co_await, so the request runs on a selection fixed at
        // its start.
        std::optional<std::pair<std::optional<QString>, CallHistoryQuery>> selected = selectedCalls(ref);
        if (!selected) {
            co_return std::vector<CallLog>{};
        }
        const std::shared_ptr<CallRepository> repository = ref.watch(callRepositoryProvider);
        co_return co_await repository->history(std::move(selected->first), std::move(selected->second));
    }};

// A request of its own, so the figures can arrive or fail apart from the list.
const state::FutureProvider<CallHistoryTotals> callHistoryTotalsProvider{
    "callHistoryTotals", [](state::Ref& ref) -> QCoro::Task<CallHistoryTotals> {
        std::optional<std::pair<std::optional<QString>, CallHistoryQuery>> selected = selectedCalls(ref);
        if (!selected) {
            co_return CallHistoryTotals{};
        }
        const std::shared_ptr<CallRepository> repository = ref.watch(callRepositoryProvider);
        co_return co_await repository->historyTotals(std::move(selected->first), std::move(selected->second));
    }};

}  // namespace zelmo
