/*
 * Remembers which invite rings, how long it may, which invites were already seen and which ended
 * early. Notes of an early end are used up by the first takeEnded() that asks for them.
 */
#include "features/softphone/application/invite_ledger.h"

#include "features/softphone/application/softphone_audio.h"
#include "features/softphone/application/softphone_host.h"

namespace zelmo {

// Expects a trimmed id: a ringing " c1 " matches "c1". An invite without an id compares as empty
// text.
bool InviteLedger::isRinging(const QString& callId) const {
    return m_ringing && m_ringing->callID.value_or(QString()).trimmed() == callId;
}

void InviteLedger::forget(const QString& callId) {
    if (isRinging(callId)) {
        m_ringing.reset();
        m_audio.stopTone();
    }
}

std::optional<ringlane::IncomingInviteParams> InviteLedger::stopRinging() {
    m_ringLimit.reset();
    return std::exchange(m_ringing, std::nullopt);
}

void InviteLedger::startRingLimit(std::chrono::milliseconds limit, std::function<void()> onLimit) {
    m_ringLimit = m_host.clock().singleShot(limit, m_host.guarded(std::move(onLimit)));
}

bool InviteLedger::markSeen(const QString& key) {
    if (m_seen.contains(key)) {
        return false;
    }
    m_seen.insert(key);
    return true;
}

bool InviteLedger::takeEnded(const QString& callId) {
    // Both notes go: an invite may carry both.
    const bool byeCame = m_earlyByes.remove(callId);
    // The bye is removed in its own statement, because || skips its right side once the left is
    // true and the second note would stay behind.
    return m_withdrawn.remove(callId) || byeCame;
}

}  // namespace zelmo
