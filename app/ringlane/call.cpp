/*
 * Carries out the operations of one call: signalling goes out through the socket, media work goes
 * to the peer when there is one, and state changes go through callHandler, which writes callState
 * back to this object. The hold flag flips without waiting for the server's answer. Since
 * endCall() uses shared_from_this(), a call that hangs up must be owned by a shared_ptr.
 */
#include "ringlane/call.h"

#include "ringlane/call_manager.h"
#include "ringlane/model/verto/send/dtmf_info_message.h"
#include "ringlane/model/verto/send/modify_message.h"
#include "ringlane/model/verto/send/send_bye_message.h"
#include "ringlane/telnyx_client.h"
#include "ringlane/tx_socket.h"
#include "ringlane/utils/detached_task.h"

namespace zelmo::ringlane {

Call::Call(TelnyxClient& client, TxSocket& socket, QString sessionId)
    : m_client(client), m_socket(socket), m_sessionId(std::move(sessionId)) {
    // The handler writes the state through this pointer; copying is deleted, so it cannot end up
    // pointing at another call.
    callHandler.call = this;
}

void Call::endCall() {
    // The client drops this call from its map below; keep it alive to the end of the hang-up.
    const std::shared_ptr<Call> self = shared_from_this();
    const QString id = callId.value_or(QString());
    if (m_client.gatewayAllowsCallRequests()) {
        // Built before changeState() below, so the message is made for the state the call was in,
        // or newCall if none was recorded, and not for done.
        m_socket.send(SendByeMessage::forState(id, m_sessionId, callState.value_or(CallState::newCall)).encode());
    }
    if (peer) {
        peer->closeSession();
    }
    // This takes its own share of the peer for the closing statistics, so it runs before the
    // client lets go of the call.
    callHandler.changeState(CallState::done);
    m_client.onLocalHangUp(*this);
}

DialogParams Call::dialogParams() const {
    DialogParams params =
        DialogParams::forCall(callId.value_or(QString()), callerName, callerNumber, clientState, destinationNumber);
    // Hold and DTMF messages carry no custom headers, whatever forCall() filled in.
    params.customHeaders.reset();
    return params;
}

// A toggle: the first press sends "hold" and reports held, the next sends "unhold" and reports
// active. m_onHold is set before changeState(), so a callback that asks onHold() gets the new
// value.
void Call::onHoldUnholdPressed() {
    const bool hold = !m_onHold;
    const QString action = hold ? QStringLiteral("hold") : QStringLiteral("unhold");
    m_socket.send(ModifyMessage(ModifyParams{action, dialogParams(), m_sessionId, std::nullopt}).encode());
    m_onHold = hold;
    callHandler.changeState(hold ? CallState::held : CallState::active);
}

void Call::dtmf(const QString& digits) {
    m_socket.send(DtmfInfoMessage(InfoParams{dialogParams(), digits, m_sessionId}).encode());
}

void Call::onMuteUnmutePressed() {
    if (peer) {
        peer->muteUnmuteMic();
    }
}

void Call::enableSpeakerPhone() {
    if (peer) {
        peer->enableSpeakerPhone();
    }
    m_speakerPhoneEnabled = true;
}

void Call::onRemoteSessionReceived(const std::optional<QString>& sdp) {
    if (!sdp || !peer) {
        return;
    }
    QCoro::Task<> applied = peer->remoteSessionReceived(*sdp);
    runDetached(std::move(applied), QStringLiteral("Failed to apply the remote description"));
    m_hasRemoteDescription = true;
}

std::shared_ptr<Call> Call::acceptCall(const IncomingInviteParams& invite, const QString& name, const QString& number,
                                       const std::optional<QString>& answeredDeviceToken, bool isAttach) {
    const QString state = QStringLiteral("State");
    callerName = name;
    callerNumber = number;
    // The far end is the inviter here, so its number becomes the destination that dialogParams()
    // sends later.
    destinationNumber = invite.callerIdNumber.value_or(QString());
    clientState = state;
    AcceptCallOptions options;
    options.answeredDeviceToken = answeredDeviceToken;
    options.isAttach = isAttach;
    return m_client.acceptCall(invite, name, number, state, options);
}

}  // namespace zelmo::ringlane
