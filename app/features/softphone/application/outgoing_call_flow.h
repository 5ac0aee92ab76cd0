#pragma once

#include "features/auth/domain/profile.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zelmo {

class CallLifetime;
class IncomingCallFlow;
class SoftphoneAudio;
class SoftphoneHost;
class SoftphoneRegistration;

// Outgoing calls: the backend registers each call before it is placed, the ringback plays until the
// far end answers, and a call nobody answers in time is ended.
class OutgoingCallFlow {
public:
    OutgoingCallFlow(SoftphoneHost& host, SoftphoneAudio& audio, SoftphoneRegistration& registration,
                     IncomingCallFlow& incoming, CallLifetime& lifetime);

    // Throws an AppFailure when the call cannot be placed.
    QCoro::Task<> dial(QString number, std::optional<QString> fromNumber);
    void onRinging();
    void _onAnswered();

private:
    QCoro::Task<> placeCall(QString e164, std::optional<QString> fromNumber, Profile profile);

    SoftphoneHost& m_host;
    SoftphoneAudio& m_audio;
    SoftphoneRegistration& m_registration;
    IncomingCallFlow& m_incoming;
    CallLifetime& m_lifetime;
    // Set from a dial's start until its call is placed or given up, so a second dial cannot pass.
    bool m_dialing = false;
};

}  // namespace zelmo
