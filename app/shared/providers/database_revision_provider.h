#pragma once

#include "state/stream_provider.h"

namespace zelmo {

// 0 when first watched, then one more after inserts, updates or deletes in the backend's public
// schema. Data repositories watch it so that their lists load again after any change. A burst of
// changes bumps it at most once per 250 ms on the UI clock: the first change at once, the rest of the
// burst together when that interval ends (RevisionThrottle).
extern const state::StreamProvider<int> databaseRevisionProvider;

}  // namespace zelmo
