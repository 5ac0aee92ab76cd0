/*
 * With a 250 ms window, changes at 0, 100 and 200 ms bump at 0 and at 250.
 */
#include "shared/providers/revision_throttle.h"

namespace zelmo {

RevisionThrottle::RevisionThrottle(Clock& clock, std::chrono::milliseconds window, std::function<void()> bump)
    : m_clock(clock), m_window(window), m_bump(std::move(bump)) {}

void RevisionThrottle::changed() {
    if (m_windowTimer && m_windowTimer->isActive()) {
        m_pending = true;
        return;
    }
    m_windowTimer = m_clock.singleShot(m_window, [this] { windowClosed(); });
    m_bump();
}

void RevisionThrottle::windowClosed() {
    // A window without changes opens no successor, so the next change bumps at once.
    if (!m_pending) {
        return;
    }
    m_pending = false;
    m_windowTimer = m_clock.singleShot(m_window, [this] { windowClosed(); });
    m_bump();
}

}  // namespace zelmo
