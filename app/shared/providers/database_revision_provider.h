#pragma once

#include "state/stream_provider.h"

namespace zelmo {

// 0 when first watched, then one more for every insert, update or delete in the backend's public
// schema. Data repositories watch it so that their lists load again after any change.
extern const state::StreamProvider<int> databaseRevisionProvider;

}  // namespace zelmo
