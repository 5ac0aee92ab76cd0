#pragma once

#include "features/softphone/domain/call_end_reason.h"

#include "base/timer.h"
#include "features/softphone/domain/softphone_state.h"
#include "ringlane/model/call_state.h"
#include "supabase/subscription.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

namespace zelmo {

namespace ringlane {
class Call;
}

class CallLogFinalizer;
class CallMediaLink;
class CallPresence;
class InviteLedger;
class SoftphoneAudio;
class SoftphoneHost;
class SoftphoneRegistration;

// Follows the call in progress from its placing or answer until one finish step closes it: its state
// as the telephony client reports it, its media, the backend's status of its call log, the far end's
// bye; then closes its call log once and gives the agent's presence back.
class CallLifetime {
public:
    CallLifetime(SoftphoneHost& host, SoftphoneAudio& audio, SoftphoneRegistration& registration, InviteLedger& invites);
    ~CallLifetime();
    CallLifetime(const CallLifetime&) = delete;
    CallLifetime& operator=(const CallLifetime&) = delete;

    // The telephony call in progress; none between calls.
    const std::shared_ptr<ringlane::Call>& call() const { return m_call; }

    // The call becomes the one in progress, with its audio, its liveness and its call log followed.
    void _attachCall(const std::shared_ptr<ringlane::Call>& call);
    // The call in progress ends unless answered within `limit`.
    void endUnansweredAfter(std::chrono::milliseconds limit, const QString& clientCallId);
    void stopUnansweredLimit() { m_noAnswerTimer.reset(); }

    // Follows the backend's status of the call log; `incomingOnly` for an invite that is not answered.
    void _watchCallStatus(const QString& callLogId, bool incomingOnly);
    void stopWatchingCallStatus();
    // Clears the incoming call from the state, with the watch of its call log when it has one.
    void withdrawIncoming();

    void _onRemoteBye(const std::optional<QString>& callId, std::optional<CallEndReason> reason = std::nullopt);
    // The one finish step: closes the call log, shows the call done, lets it go, gives presence back.
    void _finishCall();
    // Hangs the call in progress up; its end is finished by whoever ends it.
    void endCurrentCall();
    // Lets the call go without finishing it.
    void releaseCurrentCall();
    void closeCallLogOnce(const QString& callLogId, const std::optional<QDateTime>& answeredAt);

    QCoro::Task<> _setPresenceBusy();
    QCoro::Task<> _restorePresence();

    void toggleMute();
    void toggleHold();
    void sendDigit(const QString& digit);

    // The session ends: the call in progress is hung up and let go, nothing is watched any more.
    void teardown();
    void dispose();

private:
    void onCallStateChanged(const std::shared_ptr<ringlane::Call>& call, ringlane::CallState reported);
    // Keeps why the placed call in progress never connected, unless it was answered or a reason is known.
    void noteWhyNotConnected(std::optional<CallEndReason> reason);
    void _watchCallLiveness(const std::shared_ptr<ringlane::Call>& call);
    void checkLiveness(const std::shared_ptr<ringlane::Call>& call);
    void onCallLogStatus(const QString& callLogId, bool incomingOnly, const QString& status);
    void onUnansweredLimit(const QString& clientCallId);

    SoftphoneHost& m_host;
    SoftphoneAudio& m_audio;
    SoftphoneRegistration& m_registration;
    InviteLedger& m_invites;
    std::unique_ptr<CallMediaLink> m_media;
    std::unique_ptr<CallLogFinalizer> m_callLogs;
    std::unique_ptr<CallPresence> m_presence;

    std::shared_ptr<ringlane::Call> m_call;
    std::unique_ptr<Timer> m_livenessTimer;
    std::unique_ptr<Timer> m_noAnswerTimer;
    supabase::Subscription m_statusWatch;
    std::optional<QString> m_statusWatchLogId;
    quint64 m_statusWatchGeneration = 0;
};

}  // namespace zelmo
