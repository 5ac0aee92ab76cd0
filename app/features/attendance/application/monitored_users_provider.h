#pragma once

#include "features/auth/domain/profile.h"

#include "state/future_provider.h"

#include <vector>

namespace zelmo {

// For a signed-in admin or super admin, every active profile by full name from Z to A (unnamed
// last); for anyone else, and while nobody is signed in, none. Loads again when the signed-in
// profile changes; a failure is an AppFailure.
extern const state::FutureProvider<std::vector<Profile>> monitoredUsersProvider;

}  // namespace zelmo
