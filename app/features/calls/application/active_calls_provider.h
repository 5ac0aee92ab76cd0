#pragma once

#include "features/calls/domain/call_log.h"

#include "state/stream_provider.h"

#include <vector>

namespace zelmo {

// The live calls among the latest call logs (CallRepository::watchActive), for the active-calls board,
// which takes each emission as its cue to load the calls with their names. Once first used it stays
// for the run; a profile change or a database revision replaces its table stream.
extern const state::StreamProvider<std::vector<CallLog>> activeCallsProvider;

}  // namespace zelmo
