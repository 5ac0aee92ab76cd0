/*
 * Places outgoing calls in two stages: dial checks that a call may start and marks one as under
 * way, then placeCall registers it with the backend, publishes it in the host's state and sends
 * the invite through the telephony client. onRinging and _onAnswered then move the published call
 * on as the far end reacts. Registration has to come first, because its answer supplies the call
 * log id and the line number the invite is sent from. A failure after that point has to undo both
 * the published call and the backend's log.
 */
#include "features/softphone/application/outgoing_call_flow.h"

#include "core/errors/app_failure.h"
#include "core/utils/phone/phone.h"
#include "features/softphone/application/call_lifetime.h"
#include "features/softphone/application/call_tone_player.h"
#include "features/softphone/application/client_call_state.h"
#include "features/softphone/application/incoming_call_flow.h"
#include "features/softphone/application/softphone_audio.h"
#include "features/softphone/application/softphone_host.h"
#include "features/softphone/application/softphone_registration.h"
#include "features/softphone/data/softphone_repository.h"
#include "features/softphone/domain/microphone_constraints.h"
#include "ringlane/telnyx_client.h"

#include <QUuid>

#include <chrono>
#include <exception>
#include <stdexcept>

namespace zelmo {

using ringlane::CallState;
using namespace std::chrono_literals;

namespace {

const QString kAlreadyOnCall = QStringLiteral("You are already on a call.");
const QString kNotDialable = QStringLiteral("That does not look like a dialable number.");

// Starts to run once the invite is sent, not when the user dials; _onAnswered cancels it.
constexpr auto kNoAnswerLimit = 90s;

}  // namespace

OutgoingCallFlow::OutgoingCallFlow(SoftphoneHost& host, SoftphoneAudio& audio, SoftphoneRegistration& registration,
                                   IncomingCallFlow& incoming, CallLifetime& lifetime)
    : m_host(host), m_audio(audio), m_registration(registration), m_incoming(incoming), m_lifetime(lifetime) {}

QCoro::Task<> OutgoingCallFlow::dial(QString number, std::optional<QString> fromNumber) {
    const auto alive = m_host.hold();
    // The state shows no call until the backend has answered placeCall, so hasCall alone would
    // miss a dial that is still registering; m_dialing covers that gap.
    if (m_host.state().hasCall() || m_dialing) {
        throw AppFailure(kAlreadyOnCall);
    }
    if (m_host.state().status() != SoftphoneStatus::registered) {
        throw AppFailure(SoftphoneRegistration::notRegisteredText());
    }
    const std::optional<QString> e164 = Phone::toE164(number);
    if (!e164) {
        throw AppFailure(kNotDialable);
    }
    // With nobody signed in the dial ends quietly instead of throwing. This comes before m_dialing
    // is set, so there is nothing to reset.
    const std::optional<Profile> signedIn = m_host.profile();
    if (!signedIn) {
        co_return;
    }
    m_dialing = true;
    // The failure is carried out of the try block so that m_dialing is cleared on both paths;
    // otherwise one failed dial would make each later one be refused.
    std::exception_ptr failure;
    try {
        QCoro::Task<> placing = placeCall(*e164, fromNumber, *signedIn);
        co_await std::move(placing);
    } catch (...) {
        failure = std::current_exception();
    }
    m_dialing = false;
    if (failure) {
        std::rethrow_exception(failure);
    }
}

QCoro::Task<> OutgoingCallFlow::placeCall(QString e164, std::optional<QString> fromNumber, Profile signedIn) {
    const auto alive = m_host.hold();
    if (m_incoming.isRinging()) {
        // An invite left ringing would keep its caller waiting with no ring limit: it goes to voicemail
        // as the overlay's Decline sends it.
        QCoro::Task<> declining = m_incoming.decline();
        co_await std::move(declining);
    }
    m_audio.prepareTone(CallTone::ringback);  // loads while the backend registers the call
    // This id ties the steps together: the backend registers it, the invite carries it in its
    // client state, the no-answer limit is set for it, and the cleanup compares it with the call
    // in the state.
    const QString clientCallId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A number given to dial wins over the one in the state. Either may be missing; the line
    // actually used is the one the backend returns in intent.fromNumber.
    const std::optional<QString> callerId = fromNumber ? fromNumber : m_host.state().callerIdNumber();
    const std::shared_ptr<SoftphoneRepository> backend = m_host.repository();
    QCoro::Task<OutboundIntent> registering = backend->registerOutboundIntent(clientCallId, callerId, e164);
    const OutboundIntent intent = co_await std::move(registering);
    if (!m_host.isLive()) {
        co_return;
    }
    // Published before the invite goes out, because the check made before a tone plays looks for
    // an outgoing call that is connecting or ringing.
    m_host.update({.call = ActiveCall({.clientCallId = clientCallId,
                                       .callLogId = intent.callLogId,
                                       .remoteNumber = e164,
                                       .contactName = intent.contactName,
                                       .lineNumber = intent.fromNumber,
                                       .isIncoming = false,
                                       .startedAt = m_host.clock().now().toLocalTime(),
                                       .state = CallState::connecting}),
                   .clearError = true,
                   .clearIncoming = true});
    // C++ does not allow co_await inside a catch handler, so the failure is kept here and the
    // cleanup, which waits for the backend, runs after the handler.
    std::exception_ptr failure;
    try {
        ringlane::TelnyxClient* client = m_registration.client();
        if (!client) {
            throw std::runtime_error("no telephony client");
        }
        const std::shared_ptr<ringlane::Call> call = client->newInvite(signedIn.fullName(), intent.fromNumber, e164,
                                                                       clientStateFor(clientCallId),
                                                                       MicrophoneConstraints::forCall(m_host.state()));
        m_lifetime._attachCall(call);
        m_audio.startTone(CallTone::ringback);
        m_lifetime.endUnansweredAfter(kNoAnswerLimit, clientCallId);
        QCoro::Task<> busy = m_lifetime._setPresenceBusy();
        co_await std::move(busy);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        co_return;
    }
    if (m_host.isLive()) {
        // A call placed before the failure must not keep running unseen.
        // Released before it is ended, so that its end is not finished (closed, presence restored) twice.
        const std::shared_ptr<ringlane::Call> placed = m_lifetime.call();
        // The awaits above may have let the state move on to another call, so only a call with
        // this dial's own id is ended.
        if (placed && m_host.state().call() && m_host.state().call()->clientCallId() == clientCallId) {
            m_audio.stopTone();
            m_lifetime.releaseCurrentCall();
            try {
                placed->endCall();
            } catch (...) {
            }
        }
        m_host.update({.clearCall = true});
    }
    // Runs even when the host is no longer live, through the `backend` pointer taken before
    // registration. A failure to close the log is swallowed so that the caller gets the first
    // failure.
    if (intent.callLogId) {
        try {
            QCoro::Task<> closing = backend->forceHangup(*intent.callLogId);
            co_await std::move(closing);
        } catch (...) {
        }
    }
    throw AppFailure::from(failure);
}

void OutgoingCallFlow::onRinging() {
    const std::optional<ActiveCall>& call = m_host.state().call();
    if (!call || !call->isUp()) {
        return;
    }
    // Read before the update, since `call` refers into the state that updateCall changes.
    const bool outgoing = !call->isIncoming();
    m_host.updateCall({.state = CallState::ringing});
    if (outgoing && m_lifetime.call()) {
        m_audio.startTone(CallTone::ringback);
    }
}

// The tone and the no-answer limit stop even if the state holds no running call. An answer time
// already set is kept: answered at 10:00:00 and reported again at 10:00:05, the call still counts
// from 10:00:00.
void OutgoingCallFlow::_onAnswered() {
    m_audio.stopTone();
    m_lifetime.stopUnansweredLimit();
    const std::optional<ActiveCall> call = m_host.state().call();
    if (call && call->isUp()) {
        m_host.update({.call = call->copyWith({.answeredAt = call->answeredAt().value_or(m_host.clock().now().toLocalTime()),
                                               .state = CallState::active}),
                       .clearIncoming = true});
    }
}

}  // namespace zelmo
