#pragma once

#include "base/timer.h"
#include "ringlane/model/verto/receive/incoming_invite_params.h"

#include <QSet>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace zelmo {

class SoftphoneAudio;
class SoftphoneHost;

// What the softphone knows of the invites it was sent: the one that rings here with its ring limit,
// those already seen, and those that ended (the caller hung up, or they were turned away) while the
// backend was still registering them.
class InviteLedger {
public:
    InviteLedger(SoftphoneHost& host, SoftphoneAudio& audio) : m_host(host), m_audio(audio) {}

    // The invite that rings, until it is answered, declined or gone.
    const std::optional<ringlane::IncomingInviteParams>& ringing() const { return m_ringing; }
    bool isRinging(const QString& callId) const;
    void ring(const ringlane::IncomingInviteParams& invite) { m_ringing = invite; }
    // Stops the ring tone too when `callId` is the invite that rings.
    void forget(const QString& callId);
    // The invite that rings stops ringing (the tone is left to the caller) and is given back.
    std::optional<ringlane::IncomingInviteParams> stopRinging();

    // `onLimit` runs once the invite has rung for `limit`; replaces an earlier limit.
    void startRingLimit(std::chrono::milliseconds limit, std::function<void()> onLimit);
    void stopRingLimit() { m_ringLimit.reset(); }

    // False when the invite was seen already.
    bool markSeen(const QString& key);
    void unmarkSeen(const QString& key) { m_seen.remove(key); }

    void noteEarlyBye(const QString& callId) { m_earlyByes.insert(callId); }
    void noteWithdrawn(const QString& callId) { m_withdrawn.insert(callId); }
    void unnoteWithdrawn(const QString& callId) { m_withdrawn.remove(callId); }
    // Whether the invite ended while being registered; the note is used up.
    bool takeEnded(const QString& callId);

private:
    SoftphoneHost& m_host;
    SoftphoneAudio& m_audio;
    std::optional<ringlane::IncomingInviteParams> m_ringing;
    std::unique_ptr<Timer> m_ringLimit;
    QSet<QString> m_seen;
    QSet<QString> m_earlyByes;
    // Invites declined or rejected while the backend was still registering them: never shown, and
    // their call logs are closed once the registration returns.
    QSet<QString> m_withdrawn;
};

}  // namespace zelmo
