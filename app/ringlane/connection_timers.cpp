/*
 * Runs delayed actions tied to a connection's generation and keeps cancelled timers alive until a
 * later one.
 */
#include "ringlane/connection_timers.h"

namespace zelmo::ringlane {

void ConnectionTimers::nextGeneration() {
    ++m_generation;
    // Emptied before the loop, so timers retired below last until the next call; one may be
    // running this very code.
    m_retired.clear();
    for (std::unique_ptr<Timer>& timer : m_scheduled) {
        retire(timer);
    }
    m_scheduled.clear();
}

void ConnectionTimers::schedule(std::chrono::milliseconds delay, std::function<void()> action, quint64 generation) {
    m_scheduled.push_back(m_clock.singleShot(delay, [this, generation, action = std::move(action)] {
        if (isCurrent(generation)) {
            action();
        }
    }));
}

void ConnectionTimers::retire(std::unique_ptr<Timer>& timer) {
    if (timer) {
        timer->cancel();
        m_retired.push_back(std::move(timer));
    }
}

}  // namespace zelmo::ringlane
