/*
 * Takes an invite from its arrival to an answered call, voicemail or a rejection. An invite rings
 * in the ledger at once but reaches the host's state only when the backend has returned its call
 * log, so for a while it rings without one. If it is declined or turned away in that window, a
 * note in the ledger tells the registering coroutine to close the log when it arrives. Each
 * coroutine takes a hold on the host first, and checks that the host is live before it works on
 * with a backend's answer.
 */
#include "features/softphone/application/incoming_call_flow.h"

#include "core/utils/text/trimmed_text.h"
#include "core/errors/app_failure.h"
#include "core/utils/async/run_detached.h"
#include "features/softphone/application/call_lifetime.h"
#include "features/softphone/application/call_tone_player.h"
#include "features/softphone/application/client_call_state.h"
#include "features/softphone/application/invite_ledger.h"
#include "features/softphone/application/softphone_audio.h"
#include "features/softphone/application/softphone_host.h"
#include "features/softphone/application/softphone_registration.h"
#include "features/softphone/data/softphone_repository.h"
#include "features/softphone/domain/invite_numbers.h"
#include "features/softphone/domain/microphone_constraints.h"
#include "ringlane/telnyx_client.h"

#include <chrono>
#include <exception>

namespace zelmo {

using ringlane::CallState;
using namespace std::chrono_literals;

namespace {


// Counted from the moment the invite is shown, so the time spent registering it comes on top.
constexpr auto kRingLimit = 60s;

}  // namespace

IncomingCallFlow::IncomingCallFlow(SoftphoneHost& host, SoftphoneAudio& audio, SoftphoneRegistration& registration,
                                   InviteLedger& invites, CallLifetime& lifetime)
    : m_host(host), m_audio(audio), m_registration(registration), m_invites(invites), m_lifetime(lifetime) {}

QCoro::Task<> IncomingCallFlow::_onIncomingInvite(ringlane::IncomingInviteParams invite) {
    const auto alive = m_host.hold();
    const QString callId = trimmedText(invite.callID);
    const QString sessionId = trimmedText(invite.telnyxSessionId);
    if (callId.isEmpty() || sessionId.isEmpty()) {
        co_return;
    }
    // Session "s1" with call "c1" gives "s1:c1", so the same call id in another session counts as
    // a new invite.
    const QString key = sessionId + QLatin1Char(':') + callId;
    // Marked before the first await, so a second delivery of the invite stops here even while the
    // first is still being registered.
    if (!m_invites.markSeen(key)) {
        co_return;
    }
    // An invite still being registered rings already: one arriving meanwhile finds the agent busy too.
    const bool busy = m_host.state().isBusy() || m_invites.ringing().has_value();
    if (!busy) {
        m_invites.ring(invite);
        m_audio.startTone(CallTone::ring);
    }
    const InviteNumbers numbers = InviteNumbers::of(invite, m_host.state().callerIdNumber());
    std::optional<InboundInvitation> invitation;
    std::exception_ptr failure;
    try {
        const std::shared_ptr<SoftphoneRepository> backend = m_host.repository();
        QCoro::Task<InboundInvitation> registering = backend->registerInboundInvitation(
            invite.telnyxCallControlId, callId, numbers.from, invite.telnyxLegId, sessionId, numbers.to);
        invitation = co_await std::move(registering);
    } catch (...) {
        // Kept rather than handled here, so that the one check for a live host below covers
        // success and failure alike.
        failure = std::current_exception();
    }
    if (!m_host.isLive()) {
        co_return;
    }
    if (failure) {
        // With the key gone, the same invite delivered again is registered anew; a withdrawal note
        // left behind would make takeEnded() end that second try.
        m_invites.unmarkSeen(key);
        m_invites.unnoteWithdrawn(callId);
        if (!busy) {
            m_invites.forget(callId);
        }
        m_registration.rejectCall(invite.callID.value_or(callId));
        m_host.update({.errorMessage = AppFailure::from(failure).message()});
        co_return;
    }
    // Comes before the busy case: an invite that has already ended needs its log closed, not a
    // voicemail.
    if (m_invites.takeEnded(callId)) {
        // The caller hung up, or the invite was turned away, while the backend was registering it.
        m_invites.forget(callId);
        m_lifetime.closeCallLogOnce(invitation->callLogId, std::nullopt);
        co_return;
    }
    // The answer from the arrival still counts, even if the other call has ended since: this
    // invite was never put in the ledger and never rang.
    if (busy) {
        QCoro::Task<> voicemail = _sendIncomingToVoicemail(invite.callID.value_or(callId), invitation->callLogId);
        co_await std::move(voicemail);
        co_return;
    }
    // From here on accept() can answer, as it wants the invite both in the state and in the
    // ledger.
    m_host.update({.incoming = IncomingCall{.callId = callId,
                                            .sessionId = sessionId,
                                            .callLogId = invitation->callLogId,
                                            .fromNumber = invitation->fromNumber,
                                            .toNumber = numbers.to,
                                            .contactName = invitation->contactName,
                                            .contactId = invitation->contactId,
                                            .receivedAt = m_host.clock().now().toLocalTime()},
                   .clearError = true});
    m_lifetime._watchCallStatus(invitation->callLogId, true);
    m_invites.startRingLimit(kRingLimit, [this, callId] { onRingLimit(callId); });
}

// The id is compared so that a limit set for one invite cannot decline another one shown later.
void IncomingCallFlow::onRingLimit(const QString& callId) {
    if (m_host.state().incoming() && m_host.state().incoming()->callId == callId) {
        runDetached(decline(), QStringLiteral("Softphone :: declining an invite that rang too long"));
    }
}

// Nothing is awaited until the call is attached, so the invite checked at the top is the one that
// gets answered; the presence is written last.
QCoro::Task<> IncomingCallFlow::accept() {
    const auto alive = m_host.hold();
    // Only the invite on screen is answered.
    if (!m_host.state().incoming() || !m_invites.isRinging(m_host.state().incoming()->callId)) {
        co_return;
    }
    m_audio.stopTone();
    m_invites.stopRingLimit();
    const std::optional<Profile> signedIn = m_host.profile();
    if (!signedIn) {
        co_return;
    }
    ringlane::TelnyxClient* client = m_registration.client();
    if (!client) {
        throw AppFailure(SoftphoneRegistration::notRegisteredText());
    }
    const IncomingCall incoming = *m_host.state().incoming();
    // The profile's own number comes first, then the caller ID number in the state, then an empty
    // text.
    const QString ourNumber = signedIn->phoneNumber().value_or(m_host.state().callerIdNumber().value_or(QString()));
    ringlane::AcceptCallOptions options;
    options.audioConstraints = MicrophoneConstraints::forCall(m_host.state());
    options.debug = true;
    options.useTrickleIce = true;
    const std::shared_ptr<ringlane::Call> call =
        client->acceptCall(*m_invites.ringing(), signedIn->fullName(), ourNumber, clientStateFor(incoming.callId), options);
    // The call takes over the invite's log and its receivedAt, so startedAt is when the invite was
    // shown, not when it was answered.
    m_host.update({.call = ActiveCall({.clientCallId = incoming.callId,
                                       .telnyxCallId = call->callId,
                                       .sessionId = incoming.sessionId,
                                       .callLogId = incoming.callLogId,
                                       .remoteNumber = incoming.fromNumber,
                                       .contactName = incoming.contactName,
                                       .lineNumber = signedIn->phoneNumber(),
                                       .isIncoming = true,
                                       .startedAt = incoming.receivedAt,
                                       .state = CallState::connecting})});
    m_lifetime._attachCall(call);
    // Dropped only now, because acceptCall() above reads the invite out of the ledger.
    m_invites.stopRinging();
    QCoro::Task<> busy = m_lifetime._setPresenceBusy();
    co_await std::move(busy);
}

// The ledger covers an invite that is still being registered, the state one that is shown.
bool IncomingCallFlow::isRinging() const { return m_invites.ringing() || m_host.state().incoming(); }

QCoro::Task<> IncomingCallFlow::decline() {
    const auto alive = m_host.hold();
    // Both ids are copied out first, as the steps below empty the ledger entry and withdraw the
    // shown invite.
    const std::optional<QString> callId = m_invites.ringing() ? m_invites.ringing()->callID : std::nullopt;
    const std::optional<IncomingCall>& incoming = m_host.state().incoming();
    const std::optional<QString> callLogId = incoming ? std::optional(incoming->callLogId) : std::nullopt;
    m_audio.stopTone();
    m_invites.stopRinging();
    m_lifetime.withdrawIncoming();
    if (!callId) {
        co_return;
    }
    // Without a call log there is nothing to send to voicemail yet: the note makes
    // _onIncomingInvite() close the log once it has one. The note takes the trimmed id, as
    // takeEnded() is asked with that, while the rejection carries the id as received.
    if (!callLogId) {
        m_invites.noteWithdrawn(callId->trimmed());
        m_registration.rejectCall(*callId);
        co_return;
    }
    QCoro::Task<> voicemail = _sendIncomingToVoicemail(*callId, *callLogId);
    co_await std::move(voicemail);
}

// Asks the backend first and rejects the invite only after its answer, whether that was a success
// or a failure. On success the log is left open here; on failure it is closed and the error is
// shown.
QCoro::Task<> IncomingCallFlow::_sendIncomingToVoicemail(QString callId, QString callLogId) {
    const auto alive = m_host.hold();
    std::exception_ptr failure;
    try {
        const std::shared_ptr<SoftphoneRepository> backend = m_host.repository();
        QCoro::Task<> sending = backend->sendToVoicemail(callLogId);
        co_await std::move(sending);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!m_host.isLive()) {
        co_return;
    }
    m_registration.rejectCall(callId);
    if (failure) {
        m_lifetime.closeCallLogOnce(callLogId, std::nullopt);
        m_host.update({.errorMessage = AppFailure::from(failure).message()});
    }
}

void IncomingCallFlow::turnAwayRinging() {
    const std::optional<ringlane::IncomingInviteParams> invite = m_invites.stopRinging();
    if (!invite) {
        return;
    }
    const QString callId = trimmedText(invite->callID);
    const std::optional<IncomingCall>& incoming = m_host.state().incoming();
    // A shown invite has a log that can be closed at once. One not shown yet has none here, so its
    // note leaves the closing to the coroutine that registers it.
    if (incoming && incoming->callId == callId) {
        m_lifetime.closeCallLogOnce(incoming->callLogId, std::nullopt);
    } else {
        m_invites.noteWithdrawn(callId);  // still being registered
    }
    m_registration.rejectCall(invite->callID.value_or(QString()));
}

}  // namespace zelmo
