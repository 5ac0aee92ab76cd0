#pragma once

#include "features/permissions/domain/route_access.h"

#include "state/future_provider.h"
#include "state/provider.h"

#include <optional>

namespace zelmo {

// The stored route overrides. Loaded on first use, again when invalidated (after an edit), and again
// whenever a session is adopted: a first load made while signed out sees no rows under row security.
extern const state::FutureProvider<RouteOverrides> featurePermissionsProvider;

// The overrides once loaded; none while loading or after a failed load, so the built-in table decides.
inline const state::Provider<std::optional<RouteOverrides>> permissionOverridesProvider{
    "permissionOverrides", [](state::Ref& ref) { return ref.watch(featurePermissionsProvider).valueOrNull(); }};

}  // namespace zelmo
