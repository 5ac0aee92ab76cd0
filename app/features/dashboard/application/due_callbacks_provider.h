#pragma once

#include "features/softphone/domain/due_callback.h"

#include "state/future_provider.h"

#include <vector>

namespace zelmo {

// The pending callbacks of the floor, latest first. Read when first shown and again only after one
// was marked done (an invalidation) or when the dispositions' repository is made again.
extern const state::FutureProvider<std::vector<DueCallback>> dueCallbacksProvider;

}  // namespace zelmo
