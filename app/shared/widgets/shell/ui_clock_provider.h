#pragma once

#include "base/clock.h"

#include "state/provider.h"

namespace zelmo {

// The clock that drives the shell's animations and hover delays; tests put a ManualClock here so
// that a transition can be stepped through instead of waited for.
inline const state::Provider<Clock*> uiClockProvider{"uiClock", [](state::Ref&) { return &Clock::system(); }};

}  // namespace zelmo
