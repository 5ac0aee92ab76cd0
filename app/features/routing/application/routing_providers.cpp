/*
 * Defines the repository provider and four lists read through it. The list providers hand load a
 * pointer to the repository method to run, and they watch the repository, so a new one makes them
 * read again.
 */
#include "features/routing/application/routing_providers.h"

#include "features/auth/application/signed_in_user.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/session_client_provider.h"

namespace zelmo {
namespace {

// Takes the repository by value so that the coroutine owns a share until the read ends; the method
// being awaited has just a plain this pointer.
template <class List>
QCoro::Task<List> load(std::shared_ptr<RoutingRepository> repository, QCoro::Task<List> (RoutingRepository::*read)()) {
    QCoro::Task<List> reading = (repository.get()->*read)();
    co_return co_await std::move(reading);
}

}  // namespace

const state::Provider<std::shared_ptr<RoutingRepository>> routingRepositoryProvider{
    "routingRepository", [](state::Ref& ref) {
        // The client is watched, so a new client builds a new repository. The clock is merely
        // read, so a change of it rebuilds nothing.
        return std::make_shared<RoutingRepository>(*ref.watch(sessionClientProvider), *ref.read(appClockProvider));
    }};

const state::FutureProvider<std::vector<NumberRouting>> routableNumbersProvider{
    "routableNumbers", [](state::Ref& ref) {
        ref.watch(signedInUserProvider);
        return load(ref.watch(routingRepositoryProvider), &RoutingRepository::numbers);
    }};

const state::FutureProvider<std::vector<RingGroup>> ringGroupsProvider{
    "ringGroups", [](state::Ref& ref) {
        ref.watch(signedInUserProvider);
        return load(ref.watch(routingRepositoryProvider), &RoutingRepository::ringGroups);
    }};

const state::FutureProvider<std::vector<Holiday>> holidaysProvider{
    "holidays", [](state::Ref& ref) {
        ref.watch(signedInUserProvider);
        return load(ref.watch(routingRepositoryProvider), &RoutingRepository::holidays);
    }};

// Doesn't watch the signed-in user, unlike the three lists above, so a profile change alone
// doesn't read the agents again.
const state::FutureProvider<std::vector<AgentChoice>> routingAgentsProvider{
    "routingAgents", [](state::Ref& ref) { return load(ref.watch(routingRepositoryProvider), &RoutingRepository::agents); }};

}  // namespace zelmo
