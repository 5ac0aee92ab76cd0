#pragma once

#include "features/calls/domain/call_log.h"

#include "state/stream_provider.h"

#include <vector>

namespace zelmo::detail {

// The signed-in user's latest calls for the phone-style calling home, newest first, sent again on
// every change to them (CallRepository::watchHistory); one empty list while nobody is signed in.
// Lives for the run; a profile change or a database revision re-creates the feed, which queries again.
extern const state::StreamProvider<std::vector<CallLog>> mobileRecentCallsProvider;

}  // namespace zelmo::detail
