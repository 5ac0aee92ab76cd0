#pragma once

#include "base/clock.h"

#include "state/provider.h"

namespace zelmo {

// The clock of the application's own timers and times that are not animations: the softphone's
// registration, ring and call timers. Tests put a ManualClock here.
inline const state::Provider<Clock*> appClockProvider{"appClock", [](state::Ref&) { return &Clock::system(); }, state::global};

}  // namespace zelmo
