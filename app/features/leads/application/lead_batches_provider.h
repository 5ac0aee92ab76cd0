#pragma once

#include "features/leads/domain/lead_batch.h"

#include "state/future_provider.h"

#include <vector>

namespace zelmo {

// Every lead batch the user may see, newest first. Loads again when the signed-in profile changes
// (its presence included) and after every database revision; a failure is an AppFailure.
extern const state::FutureProvider<std::vector<LeadBatch>> leadBatchesProvider;

}  // namespace zelmo
