/*
 * start() notes the ends and the clock's time, reports the first value at once and sets up a
 * periodic timer. Each step() derives the value from elapsed time rather than a frame count, so
 * late frames do not lengthen the transition.
 */
#include "shared/widgets/shell/clock_animation.h"

#include "base/clock.h"

namespace zelmo {
namespace {

constexpr std::chrono::milliseconds kFrame{16};

}  // namespace

ClockAnimation::ClockAnimation(Clock& clock, std::chrono::milliseconds duration, QEasingCurve curve,
                               std::function<void(qreal)> onValue, std::function<void()> onFinished)
    : m_clock(clock), m_duration(duration), m_curve(std::move(curve)), m_onValue(std::move(onValue)),
      m_onFinished(std::move(onFinished)) {}

void ClockAnimation::start(qreal from, qreal to) {
    m_from = from;
    m_to = to;
    m_startedAt = m_clock.now().toMSecsSinceEpoch();
    m_value = from;
    m_onValue(from);
    m_frames = m_clock.periodic(kFrame, [this] { step(); });
}

// Moves the target too, so no end of an earlier transition lingers. Like stop(), it does not call
// m_onFinished.
void ClockAnimation::jump(qreal to) {
    m_frames.reset();
    m_from = m_to = m_value = to;
    m_onValue(to);
}

void ClockAnimation::stop() { m_frames.reset(); }

void ClockAnimation::step() {
    const qint64 elapsed = m_clock.now().toMSecsSinceEpoch() - m_startedAt;
    const qreal progress = qBound<qreal>(0, qreal(elapsed) / qreal(m_duration.count()), 1);
    // With OutCubic from 0 to 1 over 150 ms, 75 ms gives progress 0.5 and value 0.875.
    m_value = m_from + (m_to - m_from) * m_curve.valueForProgress(progress);
    const bool done = progress >= 1;
    if (done) {
        m_value = m_to;
        m_frames->cancel();  // not destroyed here: this runs inside the timer's own callback
    }
    m_onValue(m_value);
    if (done && m_onFinished) {
        m_onFinished();
    }
}

}  // namespace zelmo
