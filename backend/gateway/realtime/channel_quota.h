#pragma once

#include "http/keyed_quota.h"

namespace zelmo::gateway {

// How many realtime channels one socket and one user may hold: every channel is checked against each
// committed change, so one client holding thousands turns every insert into thousands of frames.
// The user's count spans all of the user's sockets.
struct ChannelQuota {
    int perSocket;
    KeyedQuota perUser;
};

}  // namespace zelmo::gateway
