/*
 * Saves and deletes ring groups as session jobs. Both await a repository write through step and
 * then call rereadGroups, so the lists are read again after the change and not before it.
 */
#include "features/routing/application/ring_group_jobs.h"

#include "features/routing/application/routing_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {
namespace {

// Both lists are invalidated together: a rename or delete that refreshed just the groups would
// leave the numbers showing the old name.
void rereadGroups(state::ProviderContainer& container) {
    container.invalidate(ringGroupsProvider);
    container.invalidate(routableNumbersProvider);
}

}  // namespace

RingGroupSave::RingGroupSave(state::ProviderContainer& container, ActionReporter reporter, Group group)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Saving the ring group")), m_group(std::move(group)) {}

QCoro::Task<> RingGroupSave::run() {
    const std::shared_ptr<RoutingRepository> repository = container().read(routingRepositoryProvider);
    const Group& g = m_group;
    // The id is set for new and edited groups alike, so g.create is what tells them apart. The
    // members go along in the same call.
    co_await step(repository->saveRingGroup(g.id, g.create, g.name, g.strategy, g.ringTimeout, g.isActive, g.members));
    rereadGroups(container());
}

RingGroupDelete::RingGroupDelete(state::ProviderContainer& container, ActionReporter reporter, QString groupId)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Deleting the ring group")), m_groupId(std::move(groupId)) {}

QCoro::Task<> RingGroupDelete::run() {
    const std::shared_ptr<RoutingRepository> repository = container().read(routingRepositoryProvider);
    co_await step(repository->deleteRingGroup(m_groupId));
    rereadGroups(container());
}

}  // namespace zelmo
