#pragma once

#include "state/stream_provider.h"

namespace zelmo {

// Live counts for the sidebar badges, as far as row security lets the user read the tables.
//
// Both are counted exactly by the backend (a list of rows would stop at its row cap): pending
// bookings, the new ones and those returned to their agent (as the bookings' Pending list shows
// them), and the unread messages summed over every conversation. Each counts once the live
// subscription to its table ("bookings", "sms_threads") is in place, after a reconnect, and after
// every change the user may see.
//
// A count stays at its last value when a count fails (no badge until a first count arrives); both
// stay subscribed for the life of the application and start again only when the backend client
// changes.
extern const state::StreamProvider<int> pendingBookingBadgeProvider;
extern const state::StreamProvider<int> unreadSmsBadgeProvider;

}  // namespace zelmo
