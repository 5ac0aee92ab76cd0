#pragma once

#include "features/users/data/user_repository.h"

#include "state/provider.h"

#include <memory>

namespace zelmo {

// A new repository on every database revision, so every list built on it reads again.
extern const state::Provider<std::shared_ptr<UserRepository>> userRepositoryProvider;

}  // namespace zelmo
