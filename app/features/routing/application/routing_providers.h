#pragma once

#include "features/routing/data/routing_repository.h"

#include "state/future_provider.h"
#include "state/provider.h"

#include <memory>
#include <vector>

namespace zelmo {

// The repository over the app's backend client.
extern const state::Provider<std::shared_ptr<RoutingRepository>> routingRepositoryProvider;

// The routing lists. Each reads again only when invalidated (refresh, after a save or delete) or
// when the signed-in profile changes; none follows the database revision. Never disposed.
extern const state::FutureProvider<std::vector<NumberRouting>> routableNumbersProvider;
extern const state::FutureProvider<std::vector<RingGroup>> ringGroupsProvider;
extern const state::FutureProvider<std::vector<Holiday>> holidaysProvider;

// The users the routing dialogs offer, read the first time a dialog needs them and then kept for
// the rest of the run.
extern const state::FutureProvider<std::vector<AgentChoice>> routingAgentsProvider;

}  // namespace zelmo
