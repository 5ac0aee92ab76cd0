#pragma once

#include "state/stream_provider.h"

namespace zelmo {

// Live counts for the sidebar badges, as far as row security lets the user read the tables.
//
// Pending bookings, the new ones and those returned to their agent (as the bookings' Pending list
// shows them), are counted exactly by the backend (a list of rows would stop at its row cap):
// once the live subscription to "bookings" is in place, after a reconnect, and after every change
// the user may see. Unread messages are summed from a realtime stream of the threads.
//
// A count stays at its last value when its stream or a count fails (no badge until a first count
// arrives); both stay subscribed for the life of the application and start again only when the
// backend client changes.
extern const state::StreamProvider<int> pendingBookingBadgeProvider;
extern const state::StreamProvider<int> unreadSmsBadgeProvider;

}  // namespace zelmo
