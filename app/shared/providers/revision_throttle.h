#pragma once

#include "base/clock.h"

#include <chrono>
#include <functional>
#include <memory>

namespace zelmo {

// Folds a burst of change notices into few bumps: at most one per window. A change after a quiet
// spell bumps at once, so a screen shows a lone edit without delay; the changes that arrive while
// the window is open are folded into one bump when it closes, which opens the next window. The
// last change of a burst is therefore never left unshown.
class RevisionThrottle {
public:
    RevisionThrottle(Clock& clock, std::chrono::milliseconds window, std::function<void()> bump);

    void changed();

private:
    void windowClosed();

    Clock& m_clock;
    std::chrono::milliseconds m_window;
    std::function<void()> m_bump;
    std::unique_ptr<Timer> m_windowTimer;
    bool m_pending = false;
};

}  // namespace zelmo
