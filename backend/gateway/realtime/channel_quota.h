#pragma once

#include "http/keyed_quota.h"

namespace zelmo::gateway {

// How many realtime channels one socket and one user may hold: every channel is checked against each
// committed change and sent its own frame, so one client holding thousands turns every insert into
// thousands of frames. The user's count spans all of the user's sockets. The app holds a handful on
// its one socket (the profile, the database revision and a channel per watched table or booking).
//
// Their bindings likewise, per channel and per user (RealtimeLimits): each binding is a filter checked
// against every committed change.
struct ChannelQuota {
    int perSocket;
    KeyedQuota perUser;
    int bindingsPerChannel;
    KeyedQuota bindingsPerUser;
};

}  // namespace zelmo::gateway
