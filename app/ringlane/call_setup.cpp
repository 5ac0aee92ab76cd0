/*
 * Brings a call from its details to being the manager's current call, for outgoing and incoming
 * calls alike. Both paths fill in the call, start its latency tracking, give it a media peer and
 * let the peer's invite or accept run on as a detached task, then change the state and register
 * the call. They return without waiting for that task, so a returned call is not yet a connected
 * one.
 */
#include "ringlane/call_setup.h"

#include "ringlane/call.h"
#include "ringlane/call_request_handler.h"
#include "ringlane/client_calls.h"
#include "ringlane/utils/detached_task.h"
#include "ringlane/utils/stats/latency_tracker.h"

#include <QUuid>

namespace zelmo::ringlane {

std::shared_ptr<Call> CallSetup::place(const QString& sessionId, const QString& callerName, const QString& callerNumber,
                                       const QString& destinationNumber, const QString& clientState,
                                       const AudioConstraints& audioConstraints) {
    std::shared_ptr<Call> call = m_client.createCall();
    call->callerName = callerName;
    call->callerNumber = callerNumber;
    call->destinationNumber = destinationNumber;
    call->clientState = clientState;
    const QString callId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    call->callId = callId;
    // The call keeps the plain text; only the invite request gets the encoded form, "abc" as
    // "YWJj".
    const QString encodedClientState = QString::fromLatin1(clientState.toUtf8().toBase64());
    // Stored before the invite starts, so that server requests with this id find the call.
    m_calls.store(call);
    m_latency.startCallTracking(callId, true, true);

    call->peer = m_client.makePeer(true, true, audioConstraints);
    if (call->peer) {
        QCoro::Task<> invited = call->peer->invite(MediaPeer::InviteRequest{
            callerName, callerNumber, destinationNumber, encodedClientState, callId, sessionId});
        runDetached(std::move(invited), QStringLiteral("Failed to place the call"));
    }
    call->callHandler.changeState(CallState::newCall);
    m_calls.manager().registerCall(call);
    m_calls.manager().setCurrentCall(call);
    return call;
}

std::shared_ptr<Call> CallSetup::answer(const IncomingInviteParams& invite, const QString& callerName,
                                        const QString& callerNumber, const QString& clientState,
                                        const AcceptCallOptions& options) {
    const QString callId = invite.callID.value_or(QString());
    // Usually the call that handleInvite or handleAttach stored; a new one is made only when the
    // id is unknown.
    std::shared_ptr<Call> call = m_calls.find(callId);
    if (!call) {
        call = m_client.createCall();
    }
    call->callId = invite.callID;
    call->callerName = callerName;
    call->callerNumber = callerNumber;
    call->callState = CallState::connecting;
    call->destinationNumber = invite.callerIdNumber.value_or(QStringLiteral("-1"));
    call->clientState = clientState;
    m_latency.startCallTracking(callId, false, options.useTrickleIce);
    m_latency.markAnswerInitiated(callId);

    // Closed before the assignment below destroys the old peer.
    if (call->peer) {
        call->peer->closeSession();
    }
    call->peer = m_client.makePeer(options.debug, options.useTrickleIce, options.audioConstraints);
    if (call->peer) {
        QCoro::Task<> answered = call->peer->accept(MediaPeer::AcceptRequest{
            callerNumber, call->destinationNumber, clientState, callId, invite, options.isAttach,
            options.answeredDeviceToken});
        runDetached(std::move(answered), QStringLiteral("Failed to answer the call"));
        // The invite carried the far end's offer: the peer holds it from here on.
        call->markRemoteDescriptionSet();
        m_requests.applyQueuedCandidates(*call);
    }
    call->callHandler.changeState(CallState::connecting);
    m_calls.store(call);
    m_calls.manager().registerCall(call);
    m_calls.manager().setCurrentCall(call);
    m_client.onInviteAnswered();
    return call;
}

}  // namespace zelmo::ringlane
