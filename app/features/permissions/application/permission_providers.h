#pragma once

#include "features/permissions/domain/route_access.h"

#include "state/future_provider.h"
#include "state/provider.h"
#include "state/stream_provider.h"

#include <optional>

namespace zelmo {

// Changes of the stored route overrides, made here or on another desk, as a count that grows.
extern const state::StreamProvider<int> permissionChangesProvider;

// The stored route overrides of this session. Loaded on first use and again on every change of the
// stored rows, so the sidebar and the route guard follow a change while users work; a reload keeps
// the previous overrides until it ends.
extern const state::FutureProvider<RouteOverrides> featurePermissionsProvider;

// The overrides once loaded; none while loading or after a failed load, so the built-in table decides.
inline const state::Provider<std::optional<RouteOverrides>> permissionOverridesProvider{
    "permissionOverrides", [](state::Ref& ref) { return ref.watch(featurePermissionsProvider).valueOrNull(); }};

}  // namespace zelmo
