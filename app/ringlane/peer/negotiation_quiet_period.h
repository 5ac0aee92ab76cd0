#pragma once

#include "base/clock.h"

#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

namespace zelmo::ringlane {

// Without trickle ICE the local description goes out only once gathering has settled: a check
// every 300 ms runs the completion at the first tick that finds 300 ms or more without progress,
// so between 300 and 600 ms after the last progress.
class NegotiationQuietPeriod {
public:
    static constexpr std::chrono::milliseconds kTick{300};

    explicit NegotiationQuietPeriod(Clock& clock) : m_clock(clock) {}

    // Replaces any running check. Nothing completes before the first progress mark.
    void arm(std::function<void()> onComplete);
    void markProgress() { m_lastProgress = m_clock.now(); }
    void stop();
    bool isRunning() const { return m_timer && m_timer->isActive(); }

private:
    void tick();

    Clock& m_clock;
    std::optional<QDateTime> m_lastProgress;
    std::function<void()> m_onComplete;
    std::unique_ptr<Timer> m_timer;
};

}  // namespace zelmo::ringlane
