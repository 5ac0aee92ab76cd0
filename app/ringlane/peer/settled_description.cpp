/*
 * Waits for the quiet period, then reads the local description in a detached coroutine and passes
 * its text to the callback.
 */
#include "ringlane/peer/settled_description.h"

#include "ringlane/utils/detached_task.h"

#include <optional>

namespace zelmo::ringlane {

void SettledDescription::whenSettled(std::shared_ptr<RtcPeerConnection> connection, Send send, QString failure) {
    m_quietPeriod.markProgress();
    m_quietPeriod.arm([this, connection = std::move(connection), send = std::move(send), failure = std::move(failure)] {
        runDetached(readAndSend(connection, send), failure);
    });
}

void SettledDescription::cancel() {
    m_cancelled = true;
    m_quietPeriod.stop();
}

QCoro::Task<> SettledDescription::readAndSend(std::shared_ptr<RtcPeerConnection> connection, Send send) {
    // Taken before the wait, as this object may be gone when the read resumes: the expiry check
    // must come first, since m_cancelled is a member and could then no longer be read.
    const std::weak_ptr<bool> alive = m_alive;
    QCoro::Task<std::optional<RtcSessionDescription>> reading = connection->getLocalDescription();
    const std::optional<RtcSessionDescription> description = co_await reading;
    if (alive.expired() || m_cancelled) {
        co_return;
    }
    send(description ? description->sdp : QString());
}

}  // namespace zelmo::ringlane
