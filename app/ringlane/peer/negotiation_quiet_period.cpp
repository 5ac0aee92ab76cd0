/*
 * Polls for silence: each tick measures the time since the last progress mark, and enough quiet
 * stops the timer and runs the completion.
 */
#include "ringlane/peer/negotiation_quiet_period.h"

#include "ringlane/utils/logging/global_logger.h"

namespace zelmo::ringlane {

void NegotiationQuietPeriod::arm(std::function<void()> onComplete) {
    m_onComplete = std::move(onComplete);
    m_timer = m_clock.periodic(kTick, [this] { tick(); });
}

void NegotiationQuietPeriod::stop() {
    // Only cancelled: the stop may come from the timer's own tick.
    if (m_timer) {
        m_timer->cancel();
    }
}

void NegotiationQuietPeriod::tick() {
    if (!m_lastProgress) {
        return;
    }
    const qint64 quietMs = m_lastProgress->msecsTo(m_clock.now());
    GlobalLogger::d(QStringLiteral("Time since last candidate: %1ms").arg(quietMs));
    // With progress at 100 ms, the tick at 300 finds 200 and waits; the one at 600 finds 500 and
    // completes.
    if (quietMs >= kTick.count()) {
        stop();
        if (m_onComplete) {
            m_onComplete();
        }
    }
}

}  // namespace zelmo::ringlane
