#pragma once

#include "base/timer.h"

#include <QEasingCurve>

#include <chrono>
#include <functional>
#include <memory>

namespace zelmo {

class Clock;

// Moves a value from one end to another over a fixed time, in frames of the given clock, and hands
// every step to a callback. The shell's transitions (widths, fades, slides) run on it, so they follow
// a ManualClock in tests.
class ClockAnimation {
public:
    ClockAnimation(Clock& clock, std::chrono::milliseconds duration, QEasingCurve curve,
                   std::function<void(qreal)> onValue, std::function<void()> onFinished = {});

    // Starts from `from` (replacing a running transition) and ends on `to`.
    void start(qreal from, qreal to);
    // Sets the value at once, without frames.
    void jump(qreal to);
    void stop();

    bool isRunning() const { return m_frames && m_frames->isActive(); }
    qreal value() const { return m_value; }
    qreal target() const { return m_to; }

private:
    void step();

    Clock& m_clock;
    std::chrono::milliseconds m_duration;
    QEasingCurve m_curve;
    std::function<void(qreal)> m_onValue;
    std::function<void()> m_onFinished;
    std::unique_ptr<Timer> m_frames;
    qint64 m_startedAt = 0;
    qreal m_from = 0;
    qreal m_to = 0;
    qreal m_value = 0;
};

}  // namespace zelmo
