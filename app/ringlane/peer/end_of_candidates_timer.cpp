#include "ringlane/peer/end_of_candidates_timer.h"

namespace zelmo::ringlane {

void EndOfCandidatesTimer::restart(const QString& callId) {
    m_callId = callId;
    m_timer = m_clock.singleShot(kDelay, [this] {
        if (m_callId) {
            const QString callId = *m_callId;  // the handler cancels, which forgets the id
            m_onExpired(callId);
        }
    });
}

void EndOfCandidatesTimer::cancel() {
    // Only cancelled: this may run inside the timer's own callback.
    if (m_timer) {
        m_timer->cancel();
    }
    m_callId.reset();
}

}  // namespace zelmo::ringlane
