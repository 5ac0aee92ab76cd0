/*
 * Brings the signals that can end a call together in _finishCall: the telephony client's state
 * callback, the periodic liveness check, the backend's call log status, a remote bye and the
 * no-answer limit. That step does its full work only while m_call is set, and releases it at the
 * end, so the first signal closes the call and later ones find nothing to close. _attachCall must
 * come first, as it sets the m_call that late callbacks are compared with. Reasons for a failed
 * connection are noted before finishing, so that the finished call carries them.
 */
#include "features/softphone/application/call_lifetime.h"

#include "core/push/push_notification_service.h"
#include "core/utils/async/run_detached.h"
#include "core/utils/text/trimmed_text.h"
#include "features/softphone/application/call_log_finalizer.h"
#include "features/softphone/application/call_media_link.h"
#include "features/softphone/application/call_presence.h"
#include "features/softphone/application/invite_ledger.h"
#include "features/softphone/application/softphone_audio.h"
#include "features/softphone/application/softphone_host.h"
#include "features/softphone/application/softphone_registration.h"
#include "features/softphone/data/softphone_repository.h"
#include "platform/rtc_peer_connection.h"
#include "ringlane/call.h"

#include <QSet>

namespace zelmo {

using ringlane::CallState;
using namespace std::chrono_literals;

namespace {

// The check on this timer catches an end, or remote audio, that no callback reported.
constexpr auto kLivenessInterval = 750ms;

// The match is exact and case-sensitive, and a status outside the set leaves the call running.
// "voicemail" is not in it: onCallLogStatus handles that one before it asks here.
bool isTerminalStatus(const QString& status) {
    static const QSet<QString> terminal{QStringLiteral("completed"), QStringLiteral("busy"), QStringLiteral("no_answer"),
                                        QStringLiteral("failed"),    QStringLiteral("canceled"), QStringLiteral("rejected"),
                                        QStringLiteral("declined"),  QStringLiteral("missed"),   QStringLiteral("ended")};
    return terminal.contains(status);
}

// What ends a call for the softphone. A call dropped by a lost network is not ended: the telephony
// client recovers it, or ends it itself when its time-out runs out.
bool endsCall(CallState state) { return state == CallState::done || state == CallState::error; }

// Serves both the connection state and the ICE state. "disconnected" is left out on purpose of the
// check, since WebRTC can still recover from it.
bool isDeadConnectionState(const QString& state) {
    return state == QLatin1String("closed") || state == QLatin1String("failed");
}

}  // namespace

// The media link gets a getter instead of a call, so each of its checks sees what m_call holds at
// that moment, also after a wait.
CallLifetime::CallLifetime(SoftphoneHost& host, SoftphoneAudio& audio, SoftphoneRegistration& registration,
                           InviteLedger& invites)
    : m_host(host),
      m_audio(audio),
      m_registration(registration),
      m_invites(invites),
      m_media(std::make_unique<CallMediaLink>(host, audio, [this] { return m_call; })),
      m_presence(std::make_unique<CallPresence>()) {}

// Defined here, where the classes behind the unique_ptr members are complete; the header only
// declares them.
CallLifetime::~CallLifetime() = default;

// The host's state must already hold the call: the microphone activation started by
// m_media->attach gives up at once when the state has no call. For the same reason m_call is set
// before the media is attached.
void CallLifetime::_attachCall(const std::shared_ptr<ringlane::Call>& call) {
    m_call = call;
    m_host.updateCall({.telnyxCallId = call->callId});
    // With false, a terminal status of the log ends the call itself. The new watch replaces an
    // earlier one, such as that of the invite. Without a log id no watch is started here.
    if (m_host.state().call() && m_host.state().call()->callLogId()) {
        _watchCallStatus(*m_host.state().call()->callLogId(), false);
    }
    m_media->attach(call);
    // The handler is stored in the call, so a shared pointer captured in it would make the call
    // keep itself alive.
    const std::weak_ptr<ringlane::Call> weakCall = call;
    call->callHandler.onCallStateChanged = m_host.guarded([this, weakCall](CallState reported) {
        if (const std::shared_ptr<ringlane::Call> current = weakCall.lock()) {
            onCallStateChanged(current, reported);
        }
    });
    _watchCallLiveness(call);
}

// Setting a new limit replaces the timer of the one before. The id goes along so that the limit
// can end only the call it was set for.
void CallLifetime::endUnansweredAfter(std::chrono::milliseconds limit, const QString& clientCallId) {
    m_noAnswerTimer =
        m_host.clock().singleShot(limit, m_host.guarded([this, clientCallId] { onUnansweredLimit(clientCallId); }));
}

void CallLifetime::onUnansweredLimit(const QString& clientCallId) {
    const std::optional<ActiveCall>& call = m_host.state().call();
    // The state may by now hold no call, another call or an answered one; the limit concerns none
    // of these.
    if (!call || call->clientCallId() != clientCallId || call->answeredAt()) {
        return;
    }
    // Noted before hanging up, because ending the call may report it done, with a reason of its
    // own, from inside endCall.
    noteWhyNotConnected(CallEndReason::noAnswer);
    endCurrentCall();
    _finishCall();
}

// Turns a reported state into the shown one. An outgoing call without answeredAt that reports
// active stays ringing, and its answer time is not set here; an incoming one in the same position
// gets answeredAt now and is shown active.
void CallLifetime::onCallStateChanged(const std::shared_ptr<ringlane::Call>& call, CallState reported) {
    if (call != m_call) {
        return;  // a released call's late report
    }
    // A copy from before the updates below, so the later tests, isUp included, judge the call as
    // it was when the report came.
    const std::optional<ActiveCall> current = m_host.state().call();
    // Media may come up before the far end answers; only the answer makes an outgoing call active.
    const bool earlyMedia = reported == CallState::active && current && !current->isIncoming() && !current->answeredAt();
    // A call the network dropped is shown as recovering, not as ended: "dropped" in the state is a
    // finished call.
    CallState shown = earlyMedia ? CallState::ringing : reported;
    if (reported == CallState::dropped) {
        shown = CallState::reconnecting;
    }
    // An accepted incoming call is answered once its media is up.
    const bool answered = reported == CallState::active && current && current->isIncoming() && !current->answeredAt();
    if (answered) {
        m_host.updateCall({.answeredAt = m_host.clock().now().toLocalTime(), .state = shown});
    } else {
        m_host.updateCall({.state = shown});
    }
    // The invite stays in the state until the accepted call has media, and is cleared only then.
    if (reported == CallState::active && current && current->isIncoming() && current->isUp() && m_host.state().incoming()) {
        m_host.update({.clearIncoming = true});
    }
    if (endsCall(reported)) {
        const std::optional<ringlane::CallTerminationReason> termination = ringlane::terminationReasonOf(reported);
        noteWhyNotConnected(termination ? CallEndReasons::fromTermination(*termination) : std::nullopt);
        _finishCall();
    }
}

// The first reason stays. When the no-answer limit has noted noAnswer, a reason that follows from
// the hang-up is dropped. An empty reason changes nothing, so callers may pass on a failed mapping
// as it is.
void CallLifetime::noteWhyNotConnected(std::optional<CallEndReason> reason) {
    const std::optional<ActiveCall>& call = m_host.state().call();
    if (reason && call && !call->answeredAt() && !call->isIncoming() && !call->notConnected()) {
        m_host.updateCall({.notConnected = reason});
    }
}

// The timer holds the call weakly, so polling does not keep a released call alive; once the call
// is gone the timer stops itself.
void CallLifetime::_watchCallLiveness(const std::shared_ptr<ringlane::Call>& call) {
    const std::weak_ptr<ringlane::Call> weakCall = call;
    m_livenessTimer = m_host.clock().periodic(kLivenessInterval, m_host.guarded([this, weakCall] {
        if (const std::shared_ptr<ringlane::Call> current = weakCall.lock()) {
            checkLiveness(current);
        } else {
            m_livenessTimer.reset();
        }
    }));
}

void CallLifetime::checkLiveness(const std::shared_ptr<ringlane::Call>& call) {
    if (call != m_call || !m_host.state().call()) {
        m_livenessTimer.reset();
        return;
    }
    // Finishes a call whose own state says it ended although it is still the one in progress here.
    if (call->callState && endsCall(*call->callState)) {
        m_livenessTimer.reset();
        _finishCall();
        return;
    }
    const std::shared_ptr<RtcPeerConnection> connection = call->peer ? call->peer->peerConnection() : nullptr;
    // Before the peer has a connection there is nothing to judge; the timer keeps running and
    // looks again 750 ms later.
    if (!connection) {
        return;
    }
    // An exception while the media or the connection is read ends only this check, not the
    // polling.
    try {
        m_media->refresh(call, *connection);
        const bool dead = isDeadConnectionState(connection->connectionState()) ||
                          isDeadConnectionState(connection->iceConnectionState()) ||
                          connection->signalingState() == QLatin1String("closed");
        // An answered call is left to the telephony client's own reconnection.
        if (dead && (!m_host.state().call() || !m_host.state().call()->answeredAt())) {
            m_livenessTimer.reset();
            _finishCall();
        }
    } catch (...) {
    }
}

void CallLifetime::_watchCallStatus(const QString& callLogId, bool incomingOnly) {
    stopWatchingCallStatus();
    // Read after stopWatchingCallStatus has raised it. If that went from 4 to 5, the new watch
    // carries 5, and a late report of the old one, carrying 4, is ignored.
    const quint64 generation = m_statusWatchGeneration;
    m_statusWatchLogId = callLogId;
    m_statusWatch = m_host.repository()->watchCallStatus(
        callLogId, m_host.guarded([this, generation, callLogId, incomingOnly](const QString& status) {
            if (generation == m_statusWatchGeneration) {
                onCallLogStatus(callLogId, incomingOnly, status);
            }
        }));
}

void CallLifetime::stopWatchingCallStatus() {
    // Raised first, and also when no watch is active: the old subscription lives on until the
    // event loop destroys it, and its reports must not count in the meantime.
    ++m_statusWatchGeneration;
    m_statusWatchLogId.reset();
    if (m_statusWatch.active()) {
        // Ended on the event loop: the watch may be reporting right now.
        m_host.later([retired = std::make_shared<supabase::Subscription>(std::move(m_statusWatch))] {});
    }
}

void CallLifetime::withdrawIncoming() {
    // Copied because the update clears the invite from the state while its callLogId is still
    // needed for the comparison below.
    const std::optional<IncomingCall> incoming = m_host.state().incoming();
    m_host.update({.clearIncoming = true});
    // The invite's own watch goes with it; a call that is up keeps the watch of its call log.
    if (incoming && !m_call && m_statusWatchLogId == incoming->callLogId) {
        stopWatchingCallStatus();
    }
}

// A status counts for the invite, the call, or neither, by its log id. "voicemail" turns a ringing
// invite away but leaves a call in progress alone; a terminal status withdraws the invite and,
// unless incomingOnly is set, also ends the call of that log.
void CallLifetime::onCallLogStatus(const QString& callLogId, bool incomingOnly, const QString& status) {
    const std::optional<IncomingCall>& incoming = m_host.state().incoming();
    const bool ringingInvite = incoming && incoming->callLogId == callLogId;
    if (status == QLatin1String("voicemail")) {
        if (ringingInvite) {
            // The backend took the caller to voicemail: the invite stops ringing here and is turned away,
            // since the provider sends no bye for it.
            const QString callId = incoming->callId;
            m_invites.stopRingLimit();
            if (m_invites.isRinging(callId)) {
                // Must come before forget, since it reads the ringing invite from the ledger. The
                // id in the state stands in when the invite has none.
                m_registration.rejectCall(m_invites.ringing()->callID.value_or(callId));
            }
            m_invites.forget(callId);
            withdrawIncoming();
        }
        return;
    }
    if (!isTerminalStatus(status)) {
        return;
    }
    m_audio.stopTone();
    m_invites.stopRinging();
    if (ringingInvite) {
        withdrawIncoming();
    }
    // The watch of an unanswered invite stops here, so it can never hang up a call.
    if (incomingOnly) {
        return;
    }
    if (m_host.state().call() && m_host.state().call()->callLogId() == callLogId) {
        noteWhyNotConnected(CallEndReasons::fromCallLogStatus(status));
        // Hanging up may already finish the call through the state callback; the _finishCall after
        // it then finds m_call empty and closes nothing twice.
        endCurrentCall();
        _finishCall();
    }
}

// With the id of m_call the bye finishes the call; with another id it touches only that invite;
// with no id it counts only when m_call's own state has ended. While "a" is in progress, a bye for
// "b" clears the invite "b" and leaves "a" running.
void CallLifetime::_onRemoteBye(const std::optional<QString>& callId, std::optional<CallEndReason> reason) {
    const QString id = trimmedText(callId);
    // With no call in the state the bye may belong to an invite, so the ledger keeps its id; the
    // checks below still run.
    if (!m_host.state().hasCall() && !id.isEmpty()) {
        m_invites.noteEarlyBye(id);
    }
    const bool namesCurrent = !id.isEmpty() && m_call && trimmedText(m_call->callId) == id;
    const bool endedCurrent = id.isEmpty() && m_call && m_call->callState && endsCall(*m_call->callState);
    if (id.isEmpty() && !endedCurrent) {
        // The client's echo of a call it turned away or ended itself: it concerns neither the call in
        // progress nor an invite that rings.
        return;
    }
    PushNotificationService* push = m_registration.push();
    if (!namesCurrent && !endedCurrent) {
        // A bye for another call (an invite that rang, or one turned away while busy) touches only
        // that call's invite, never the call in progress.
        if (m_invites.isRinging(id)) {
            m_invites.stopRingLimit();
            m_invites.forget(id);
        }
        if (m_host.state().incoming() && m_host.state().incoming()->callId == id) {
            m_invites.stopRingLimit();
            withdrawIncoming();
        }
        if (push) {
            runDetached(push->closeNativeCall(id), QStringLiteral("Softphone :: closing the call notice"));
        }
        return;
    }
    m_audio.stopTone();
    m_invites.stopRinging();
    if (push) {
        runDetached(push->closeNativeCall(callId), QStringLiteral("Softphone :: closing the call notice"));
    }
    if (m_host.state().incoming()) {
        withdrawIncoming();
    }
    noteWhyNotConnected(reason);
    _finishCall();
}

void CallLifetime::_finishCall() {
    m_audio.stopTone();
    m_media->finish();
    m_invites.stopRinging();
    const std::optional<ActiveCall> call = m_host.state().call();
    // Reached between calls, or when another signal has finished the call first. An invite still
    // shown is withdrawn, but no log is closed and no presence restored.
    if (!call || !m_call) {
        if (m_host.state().incoming()) {
            withdrawIncoming();
        }
        return;
    }
    if (call->callLogId()) {
        closeCallLogOnce(*call->callLogId(), call->answeredAt());
    }
    // The finished call stays in the state, so m_call, not the state, tells whether a call is
    // still in progress. Only a call that was up gets an end time and becomes done; another keeps
    // the state it had.
    m_host.update({.call = call->isUp() ? call->copyWith({.endedAt = m_host.clock().now().toLocalTime(), .state = CallState::done})
                                        : *call,
                   .clearIncoming = true});
    releaseCurrentCall();
    runDetached(_restorePresence(), QStringLiteral("Softphone :: restoring the presence"));
}

// Clearing m_call makes late reports of this call fail their comparison, and stops a running
// microphone activation at its next check. It neither hangs up nor touches the state or the call
// log.
void CallLifetime::releaseCurrentCall() {
    m_call.reset();
    stopWatchingCallStatus();
    m_livenessTimer.reset();
    m_noAnswerTimer.reset();
    m_media->release();
}

void CallLifetime::endCurrentCall() {
    // Held here: ending may report the call done and release it from inside endCall.
    if (const std::shared_ptr<ringlane::Call> call = m_call) {
        // A hang-up that throws must not keep the callers from finishing or releasing the call.
        try {
            call->endCall();
        } catch (...) {
        }
    }
}

void CallLifetime::closeCallLogOnce(const QString& callLogId, const std::optional<QDateTime>& answeredAt) {
    // Made on first use and then kept, because it remembers which logs were closed across calls.
    if (!m_callLogs) {
        m_callLogs = std::make_unique<CallLogFinalizer>(m_host.clock());
    }
    m_callLogs->finalizeOnce(m_host.repository(), callLogId, answeredAt);
}

QCoro::Task<> CallLifetime::_setPresenceBusy() {
    const auto alive = m_host.hold();
    SessionController* session = m_host.session();
    if (!session) {
        co_return;
    }
    QCoro::Task<> setting = m_presence->setBusy(*session, m_host.profile());
    co_await std::move(setting);
}

// Started detached by _finishCall, which does not wait for it. Without a session at that moment
// nothing is restored.
QCoro::Task<> CallLifetime::_restorePresence() {
    const auto alive = m_host.hold();
    SessionController* session = m_host.session();
    if (!session) {
        co_return;
    }
    QCoro::Task<> setting = m_presence->restore(*session, m_host.profile());
    co_await std::move(setting);
}

// The flag is flipped from the state, not read back from the call, so both must change together.
// The media link also sets it to false once it has enabled the microphone.
void CallLifetime::toggleMute() {
    if (const std::shared_ptr<ringlane::Call> call = m_call) {
        call->onMuteUnmutePressed();
        if (m_host.state().call()) {
            m_host.updateCall({.isMuted = !m_host.state().call()->isMuted()});
        }
    }
}

void CallLifetime::toggleHold() {
    if (const std::shared_ptr<ringlane::Call> call = m_call) {
        call->onHoldUnholdPressed();
        if (m_host.state().call()) {
            m_host.updateCall({.isOnHold = !m_host.state().call()->isOnHold()});
        }
    }
}

// Without a call in progress the digit is dropped.
void CallLifetime::sendDigit(const QString& digit) {
    if (const std::shared_ptr<ringlane::Call> call = m_call) {
        call->dtmf(digit);
    }
}

// Calls releaseCurrentCall, not _finishCall, so it does not itself close the call log or restore
// the presence. The watch and the timers stop before the hang-up, so they cannot act on it.
void CallLifetime::teardown() {
    stopWatchingCallStatus();
    m_livenessTimer.reset();
    m_noAnswerTimer.reset();
    m_media->finish();
    if (m_call) {
        endCurrentCall();
        releaseCurrentCall();
    }
}

// Drops the audio sink for good, whereas releasing a call only clears the sink's source.
void CallLifetime::dispose() { m_media->dispose(); }

}  // namespace zelmo
