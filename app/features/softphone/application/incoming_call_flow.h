#pragma once

#include "ringlane/model/verto/receive/incoming_invite_params.h"

#include <QCoroTask>
#include <QString>

namespace zelmo {

class CallLifetime;
class InviteLedger;
class SoftphoneAudio;
class SoftphoneHost;
class SoftphoneRegistration;

// Incoming calls: registers each invite with the backend, rings it for a limited time, answers it or
// sends it to voicemail; an invite that comes while the agent is busy goes to voicemail at once.
class IncomingCallFlow {
public:
    IncomingCallFlow(SoftphoneHost& host, SoftphoneAudio& audio, SoftphoneRegistration& registration, InviteLedger& invites,
                     CallLifetime& lifetime);

    QCoro::Task<> _onIncomingInvite(ringlane::IncomingInviteParams invite);
    // Nothing when nothing rings; without a telephony client this throws.
    QCoro::Task<> accept();
    // Whether an invite rings, shown or still being registered.
    bool isRinging() const;
    // Sends the invite that rings to voicemail; nothing when nothing rings.
    QCoro::Task<> decline();
    // The session failed: the invite that rings is turned away and its call log closed.
    void turnAwayRinging();

private:
    QCoro::Task<> _sendIncomingToVoicemail(QString callId, QString callLogId);
    void onRingLimit(const QString& callId);

    SoftphoneHost& m_host;
    SoftphoneAudio& m_audio;
    SoftphoneRegistration& m_registration;
    InviteLedger& m_invites;
    CallLifetime& m_lifetime;
};

}  // namespace zelmo
