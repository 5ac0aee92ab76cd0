#pragma once

#include "base/clock.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zelmo::ringlane {

// With trickle ICE an outgoing call announces the end of its candidates 500 ms after the last one,
// since the engine may never report the end of gathering.
class EndOfCandidatesTimer {
public:
    static constexpr std::chrono::milliseconds kDelay{500};

    EndOfCandidatesTimer(Clock& clock, std::function<void(const QString& callId)> onExpired)
        : m_clock(clock), m_onExpired(std::move(onExpired)) {}

    // (Re)starts the wait for the call.
    void restart(const QString& callId);
    // Stops the wait and forgets the call.
    void cancel();

private:
    Clock& m_clock;
    std::function<void(const QString&)> m_onExpired;
    std::optional<QString> m_callId;
    std::unique_ptr<Timer> m_timer;
};

}  // namespace zelmo::ringlane
