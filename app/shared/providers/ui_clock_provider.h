#pragma once

#include "base/clock.h"

#include "state/provider.h"

namespace zelmo {

// The clock of everything the user sees move or expire: the shell's animations and hover delays, the
// payroll lock's expiry that the router checks, and the debounce of the database revision. Tests put a
// ManualClock here so that a transition or a delay can be stepped through instead of waited for.
inline const state::Provider<Clock*> uiClockProvider{"uiClock", [](state::Ref&) { return &Clock::system(); }, state::global};

}  // namespace zelmo
