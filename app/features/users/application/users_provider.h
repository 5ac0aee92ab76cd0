#pragma once

#include "features/auth/domain/profile.h"

#include "state/future_provider.h"

#include <vector>

namespace zelmo {

// Every user's profile that is not deleted, all roles, by full name from Z to A (unnamed last). Loads
// again when the signed-in profile changes and after every database revision; a failure is an
// AppFailure.
extern const state::FutureProvider<std::vector<Profile>> usersProvider;

}  // namespace zelmo
