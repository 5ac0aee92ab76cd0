/*
 * Takes the server's call requests, already parsed, and carries each one through the call
 * registry, the latency tracker, the call manager and the client. Invite and attach create a call
 * and store it under its id; the other requests look the call up by that id. Remote candidates go
 * through a queue kept per call id, which is emptied into the call's media peer when the call has
 * its far end's description, and dropped when the call ends with a bye. Early media leaves a flag
 * behind that decides how a later answer without SDP is taken.
 */
#include "ringlane/call_request_handler.h"

#include "ringlane/model/verto/receive/receive_bye_message.h"
#include "ringlane/model/verto/send/ringing_ack_message.h"
#include "ringlane/call.h"
#include "ringlane/client_calls.h"
#include "ringlane/utils/stats/latency_tracker.h"
#include "ringlane/utils/candidate_utils.h"

#include <exception>

namespace zelmo::ringlane {

// Only bye and candidate need the raw frame: they read fields from it that they do not take from
// the parsed message.
void CallRequestHandler::handle(const QString& method, const ReceivedMessage& message, const Json& frame) {
    if (method == QLatin1String("telnyx_rtc.invite")) {
        handleInvite(message);
    } else if (method == QLatin1String("telnyx_rtc.attach")) {
        handleAttach(message);
    } else if (method == QLatin1String("telnyx_rtc.media")) {
        handleEarlyMedia(message);
    } else if (method == QLatin1String("telnyx_rtc.answer")) {
        handleAnswer(message);
    } else if (method == QLatin1String("telnyx_rtc.bye")) {
        handleBye(message, frame);
    } else if (method == QLatin1String("telnyx_rtc.ringing")) {
        handleRinging(message);
    } else if (method == QLatin1String("telnyx_rtc.candidate")) {
        handleRemoteCandidate(frame);
    } else if (method == QLatin1String("telnyx_rtc.endOfCandidates")) {
        // Each missing level falls back to an empty object, so a frame without "dialogParams" ends
        // in a null id and is logged with empty text. Nothing else happens here, as candidates are
        // applied without waiting for their end.
        const Json callId = frame.value("params", Json::object()).value("dialogParams", Json::object()).value("callID", Json());
        m_client.log(LogLevel::debug,
                     QStringLiteral("Remote end of candidates for ") +
                         QString::fromStdString(callId.is_string() ? callId.get<std::string>() : std::string()));
    } else {
        m_client.log(LogLevel::info, QStringLiteral("Ignored call request ") + method);
    }
}

// A non-null result also proves that message.inviteParams is set, since the id is read from it;
// handleAnswer dereferences it on that ground. Otherwise the client gets a 404 and the caller just
// returns.
std::shared_ptr<Call> CallRequestHandler::callOrReportMissing(const ReceivedMessage& message) {
    std::shared_ptr<Call> call = message.inviteParams && message.inviteParams->callID
                                     ? m_calls.find(*message.inviteParams->callID)
                                     : nullptr;
    if (!call) {
        m_client.reportError(404, QStringLiteral("Call not found"));
    }
    return call;
}

void CallRequestHandler::handleInvite(const ReceivedMessage& message) {
    // A missing id and an empty one are treated alike, so the dereference below has a value and no
    // call is stored under an empty key.
    if (!message.inviteParams || message.inviteParams->callID.value_or(QString()).isEmpty()) {
        m_client.log(LogLevel::warning, QStringLiteral("Dropped an invite without a call id"));
        return;
    }
    const QString callId = *message.inviteParams->callID;
    // A repeated id replaces the earlier call. It is retired first, because store overwrites the
    // map entry and find would no longer reach it.
    if (const std::shared_ptr<Call> previous = m_calls.find(callId)) {
        m_client.retireCall(*previous);
    }
    std::shared_ptr<Call> call = m_client.createCall();
    call->callId = callId;
    m_calls.store(call);
    // Registered before the change to ringing, because the manager learns of state changes through
    // the callback it wraps here.
    m_calls.manager().registerCall(call);
    m_latency.startCallTracking(callId, false);
    m_latency.markInviteReceived(callId);
    m_client.deliver(QStringLiteral("telnyx_rtc.invite"), message);
    call->callHandler.changeState(CallState::ringing);
    // Taking the answer uses it up, so a second invite is not accepted by the same push. An answer
    // without a device token still counts: only the outer optional is tested.
    const std::optional<PushAnswer> pushAnswer = m_client.takePushAnswer();
    if (!pushAnswer) {
        return;
    }
    // The user already answered this call from its push.
    const IncomingInviteParams& invite = *message.inviteParams;
    const QString callerName = invite.calleeIdName.value_or(QString());
    const QString callerNumber = invite.callerIdNumber.value_or(QString());
    if (!m_calls.manager().currentCall()) {
        call->acceptCall(invite, callerName, callerNumber, pushAnswer->deviceToken);
    } else {
        // The accept is handed over as a callback, so that the manager can fit it in with holding
        // the current call.
        m_calls.manager().holdCurrentAndAcceptIncoming(callId, [&](const QString&) {
            return call->acceptCall(invite, callerName, callerNumber, pushAnswer->deviceToken);
        });
    }
}

void CallRequestHandler::handleAttach(const ReceivedMessage& message) {
    if (!message.inviteParams || message.inviteParams->callID.value_or(QString()).isEmpty()) {
        m_client.log(LogLevel::warning, QStringLiteral("Dropped an attach without a call id"));
        return;
    }
    const IncomingInviteParams& invite = *message.inviteParams;
    const QString callId = *invite.callID;
    bool speakerPhone = false;
    if (const std::shared_ptr<Call> previous = m_calls.find(callId)) {
        // Read before the old call is retired and carried over to its replacement, so the user's
        // speaker choice outlives the attach.
        speakerPhone = previous->speakerPhoneEnabled();
        m_client.retireCall(*previous);
    }
    std::shared_ptr<Call> call = m_client.createCall();
    call->callId = callId;
    call->setSpeakerPhoneEnabled(speakerPhone);
    m_calls.store(call);
    m_client.deliver(QStringLiteral("telnyx_rtc.attach"), message);
    call->acceptCall(invite, invite.calleeIdName.value_or(QString()), invite.callerIdNumber.value_or(QString()),
                     std::nullopt, true);
    // The result is dropped on purpose: the attach has already accepted the call, and a push
    // answer left waiting would accept the next invite unasked.
    m_client.takePushAnswer();
}

void CallRequestHandler::handleEarlyMedia(const ReceivedMessage& message) {
    if (!message.inviteParams || !message.inviteParams->sdp) {
        return;
    }
    const std::shared_ptr<Call> call = callOrReportMissing(message);
    if (!call) {
        return;
    }
    // The description goes in before the queue is emptied, since candidates wait for it.
    call->onRemoteSessionReceived(message.inviteParams->sdp);
    applyQueuedCandidates(*call);
    m_earlyMediaReceived = true;
}

void CallRequestHandler::handleAnswer(const ReceivedMessage& message) {
    const std::shared_ptr<Call> call = callOrReportMissing(message);
    if (!call) {
        return;
    }
    const IncomingInviteParams& answer = *message.inviteParams;
    if (answer.telnyxCallControlId) {
        call->callControlId = answer.telnyxCallControlId;
    }
    const QString callId = call->callId.value_or(QString());
    m_latency.markCallMilestone(callId, QStringLiteral("remote_sdp_received"));
    m_latency.markCallAnsweredByRemote(callId);
    // From here on ClientCalls::active() includes the call, so a lost network drops it and starts
    // its time-out.
    call->callState = CallState::active;
    m_calls.store(call);
    // Three cases: an answer with SDP sets the media up; one without SDP stands if early media
    // brought it before; with neither, the call is ended and the application is not told of an
    // answer.
    if (answer.sdp) {
        call->onRemoteSessionReceived(answer.sdp);
        applyQueuedCandidates(*call);
        m_client.deliver(QStringLiteral("telnyx_rtc.answer"), message);
    } else if (m_earlyMediaReceived) {
        m_client.deliver(QStringLiteral("telnyx_rtc.answer"), message);
    } else {
        m_client.log(LogLevel::warning, QStringLiteral("Answer without media: hanging up"));
        call->endCall();
    }
    // Cleared after each answer to a known call, so that early media is not counted again for a
    // later answer.
    m_earlyMediaReceived = false;
}

void CallRequestHandler::handleBye(const ReceivedMessage& message, const Json& frame) {
    // Stays empty when the details cannot be read; the call is ended all the same, only without a
    // reason.
    std::optional<CallTerminationReason> reason;
    try {
        const ReceiveByeMessage bye = ReceiveByeMessage::fromJson(frame);
        if (bye.params) {
            const ReceiveByeParams& params = *bye.params;
            reason = CallTerminationReason{params.derivedCause(),
                                           params.causeCode ? std::optional(int(*params.causeCode)) : std::nullopt,
                                           params.sipCode ? std::optional(int(*params.sipCode)) : std::nullopt,
                                           params.sipReason};
        }
    } catch (const std::exception& error) {
        m_client.log(LogLevel::warning,
                     QStringLiteral("Bye without readable termination details: ") + QString::fromUtf8(error.what()));
    }
    const QString callId = message.byeParams && message.byeParams->callID
                               ? *message.byeParams->callID
                               : (message.inviteParams ? message.inviteParams->callID.value_or(QString()) : QString());
    const std::shared_ptr<Call> call = m_calls.find(callId);
    if (!call) {
        m_client.reportError(404, QStringLiteral("Call not found"));
        return;
    }
    // Delivered while the call is still stored, so a listener can still find it by id. The local
    // pointer keeps it alive through the steps after forget.
    m_client.deliver(QStringLiteral("telnyx_rtc.bye"), message);
    if (call->peer) {
        call->peer->closeSession();
    }
    call->callHandler.changeState(withTerminationReason(CallState::done, reason));
    m_calls.forget(callId);
    m_client.cancelReconnectionTimer(callId);
    // Candidates left in the queue would otherwise go to a later call with the same id.
    forgetCall(callId);
    m_latency.cancelCallTracking(callId);
    // Comes last, when the ended call is out of the registry and its recovery timer is cancelled,
    // as the manager may now bring a held call back.
    m_calls.manager().onByeReceived(callId);
}

void CallRequestHandler::handleRinging(const ReceivedMessage& message) {
    const std::shared_ptr<Call> call = callOrReportMissing(message);
    if (!call) {
        return;
    }
    m_latency.markRemoteRinging(call->callId.value_or(QString()));
    m_client.sendFrame(RingingAckMessage(message.id).encode());
    applyQueuedCandidates(*call);
    m_client.deliver(QStringLiteral("telnyx_rtc.ringing"), message);
}

void CallRequestHandler::handleRemoteCandidate(const Json& frame) {
    const Json params = frame.value("params", Json());
    if (!params.is_object() || !CandidateUtils::hasRequiredCandidateFields(params)) {
        m_client.log(LogLevel::warning, QStringLiteral("Dropped a remote candidate without its fields"));
        return;
    }
    const std::optional<QString> callId = CandidateUtils::extractCallIdFromCandidate(params);
    if (!callId) {
        m_client.log(LogLevel::warning, QStringLiteral("Dropped a remote candidate without a call id"));
        return;
    }
    const std::shared_ptr<Call> call = m_calls.find(*callId);
    if (!call) {
        m_client.log(LogLevel::warning, QStringLiteral("Dropped a remote candidate for an unknown call ") + *callId);
        return;
    }
    // Queued even when the call could take it at once, so that candidates reach the peer in order
    // of arrival by one path. Without a remote description it waits: two candidates that come
    // while an invite rings are both applied when CallSetup::answer empties the queue.
    m_pendingIceCandidates[*callId].push_back(PendingIceCandidate{
        *callId, QString::fromStdString(params["sdpMid"].get<std::string>()), params["sdpMLineIndex"].get<int>(),
        CandidateUtils::normalizeCandidateString(QString::fromStdString(params["candidate"].get<std::string>()))});
    if (call->hasRemoteDescription()) {
        applyQueuedCandidates(*call);
    }
}

void CallRequestHandler::applyQueuedCandidates(const Call& call) {
    const auto queue = m_pendingIceCandidates.find(call.callId.value_or(QString()));
    if (queue == m_pendingIceCandidates.end()) {
        return;
    }
    // Moved out and erased before the loop, so a nested call finds no queue and applies nothing
    // twice. Candidates that fail or find no peer are logged and not tried again.
    const std::vector<PendingIceCandidate> candidates = std::move(queue->second);
    m_pendingIceCandidates.erase(queue);
    for (const PendingIceCandidate& pending : candidates) {
        if (!call.peer) {
            m_client.log(LogLevel::warning, QStringLiteral("No media peer for ") + pending.toString());
            continue;
        }
        // Caught for each candidate, so one bad entry does not keep the rest from the peer.
        try {
            call.peer->handleRemoteCandidate(pending.callId, pending.candidate, pending.sdpMid, pending.sdpMLineIndex);
        } catch (const std::exception& error) {
            m_client.log(LogLevel::warning,
                         QStringLiteral("Failed to apply a remote candidate: ") + QString::fromUtf8(error.what()));
        }
    }
}

}  // namespace zelmo::ringlane
