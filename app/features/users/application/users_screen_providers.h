#pragma once

#include "features/auth/domain/app_role.h"
#include "features/auth/domain/profile.h"
#include "shared/providers/value_notifier.h"

#include "state/future_provider.h"
#include "state/notifier_provider.h"

#include <optional>
#include <vector>

namespace zelmo {

// The users page's choices and list. All live for the whole run: leaving the page and coming back
// finds the search and the role as they were.
extern const state::NotifierProvider<ValueNotifier<QString>> usersSearchProvider;
extern const state::NotifierProvider<ValueNotifier<std::optional<AppRole>>> usersRoleFilterProvider;
// The listed users. Loads again on every change of the search, the role, the signed-in profile and
// on every database revision.
extern const state::FutureProvider<std::vector<Profile>> filteredUsersProvider;

}  // namespace zelmo
