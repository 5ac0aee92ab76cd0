/*
 * Runs an ICE restart in two halves joined by the server's reply. The first half creates an offer,
 * sets it as the local description, waits for that description to settle and sends it as an
 * "updateMedia" request. The second half checks the reply and sets its SDP as the remote answer.
 * Failures in either half are logged and end it without a retry.
 */
#include "ringlane/peer/ice_restart.h"

#include "ringlane/model/verto/send/modify_message.h"
#include "ringlane/tx_socket.h"
#include "ringlane/utils/logging/global_logger.h"

#include <exception>

namespace zelmo::ringlane {
namespace {

Json restartConstraints() {
    Json mandatory;
    mandatory["IceRestart"] = true;
    Json constraints;
    constraints["mandatory"] = std::move(mandatory);
    constraints["optional"] = Json::array();
    return constraints;
}

}  // namespace

// The arguments are taken by value because the coroutine outlives the call that starts it; its
// frame then keeps the connection and the ids valid across each suspension.
QCoro::Task<> IceRestart::restart(std::shared_ptr<RtcPeerConnection> connection, QString callId, QString sessionId) {
    const std::weak_ptr<bool> alive = m_alive;
    // The order matters: m_cancelled is a member and may be read only once the flag shows that
    // this object still exists.
    const auto stale = [&] { return alive.expired() || m_cancelled; };
    try {
        QCoro::Task<RtcSessionDescription> creating = connection->createOffer(restartConstraints());
        const RtcSessionDescription offer = co_await creating;
        // Either wait may end after the session was closed or its owner destroyed, so the check is
        // repeated after each one, before the next step.
        if (stale()) {
            co_return;
        }
        QCoro::Task<> setting = connection->setLocalDescription(offer);
        co_await setting;
        if (stale()) {
            co_return;
        }
        // The restart gathers anew, with or without trickling, and the update carries the result.
        m_settled.whenSettled(
            connection, [this, callId, sessionId](const QString& sdp) { sendUpdate(callId, sessionId, sdp); },
            QStringLiteral("Peer :: Error during ICE renegotiation"));
    } catch (const std::exception& error) {
        GlobalLogger::e(QStringLiteral("Peer :: Error during ICE renegotiation: ") + QString::fromUtf8(error.what()));
    }
}

void IceRestart::sendUpdate(const QString& callId, const QString& sessionId, const QString& sdp) {
    // An empty text means there is no description to offer, so no update is sent.
    if (sdp.isEmpty()) {
        GlobalLogger::e(QStringLiteral("Peer :: No local description for the media update of ") + callId);
        return;
    }
    try {
        GlobalLogger::i(QStringLiteral("Peer :: Sending updateMedia message for call: ") + callId);
        m_socket.send(ModifyMessage(ModifyParams{QStringLiteral("updateMedia"), DialogParams::forMediaUpdate(callId),
                                                 sessionId, sdp})
                          .encode());
    } catch (const std::exception& error) {
        GlobalLogger::e(QStringLiteral("Peer :: Error sending updateMedia message: ") + QString::fromUtf8(error.what()));
    }
}

// Static, so it touches no member after its wait and needs no liveness check. The shared pointer
// in the frame keeps the connection alive until the answer is set.
QCoro::Task<> IceRestart::applyAnswer(UpdateMediaResponse response, std::shared_ptr<RtcPeerConnection> connection,
                                      QString sessionId) {
    if (response.action != QLatin1String("updateMedia")) {
        GlobalLogger::w(QStringLiteral("Peer :: Unexpected action in response: ") + response.action);
        co_return;
    }
    if (response.sdp.isEmpty()) {
        GlobalLogger::e(QStringLiteral("Peer :: No SDP in updateMedia response for call: ") + response.callID);
        co_return;
    }
    GlobalLogger::i(QStringLiteral("Peer :: Received updateMedia response for call: ") + response.callID);
    if (!connection) {
        GlobalLogger::e(QStringLiteral("Peer :: No session found for ID: ") + sessionId);
        co_return;
    }
    try {
        QCoro::Task<> setting = connection->setRemoteDescription(RtcSessionDescription{response.sdp, QStringLiteral("answer")});
        co_await setting;
        GlobalLogger::i(QStringLiteral("Peer :: ICE renegotiation completed successfully for call: ") + response.callID);
    } catch (const std::exception& error) {
        GlobalLogger::e(QStringLiteral("Peer :: Error handling updateMedia response: ") + QString::fromUtf8(error.what()));
    }
}

}  // namespace zelmo::ringlane
