#pragma once

#include "features/client_sheet/data/zelmo_repository.h"

#include "state/future_provider.h"

#include <vector>

namespace zelmo {

// The people an agent cell can name. Loaded by the first agent editor and kept for the later ones;
// loads again only for a new repository.
extern const state::FutureProvider<std::vector<ZelmoRepository::Agent>> zelmoAgentsProvider;

}  // namespace zelmo
