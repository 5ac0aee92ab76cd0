#pragma once

#include "base/clock.h"
#include "base/timer.h"

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace zelmo::ringlane {

// The timers of the client's connections. Each connection is a generation; a timer scheduled for one
// acts only while that generation is current and the session open. Timers taken out of service while
// their own callback may be running are kept until the next generation, long after that callback
// has returned.
class ConnectionTimers {
public:
    // `isOpen` tells whether the session is open (not ended on purpose).
    ConnectionTimers(Clock& clock, std::function<bool()> isOpen) : m_clock(clock), m_isOpen(std::move(isOpen)) {}

    quint64 generation() const { return m_generation; }
    bool isCurrent(quint64 generation) const { return m_isOpen() && generation == m_generation; }
    // A new connection: the timers of the previous one stop, and those retired before go.
    void nextGeneration();
    void schedule(std::chrono::milliseconds delay, std::function<void()> action, quint64 generation);
    void retire(std::unique_ptr<Timer>& timer);

private:
    Clock& m_clock;
    std::function<bool()> m_isOpen;
    quint64 m_generation = 0;
    std::vector<std::unique_ptr<Timer>> m_scheduled;
    std::vector<std::unique_ptr<Timer>> m_retired;
};

}  // namespace zelmo::ringlane
