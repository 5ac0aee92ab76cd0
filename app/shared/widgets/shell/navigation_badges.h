#pragma once

#include "state/stream_provider.h"

namespace zelmo {

// Live counts for the sidebar badges, from realtime streams of the whole tables as far as row
// security lets the user read them. A count stays at its last value when its stream fails (no badge
// until a first count arrives); both stay subscribed for the life of the application and start again
// only when the backend client changes.
extern const state::StreamProvider<int> pendingBookingBadgeProvider;
extern const state::StreamProvider<int> unreadSmsBadgeProvider;

}  // namespace zelmo
