/*
 * Stores the requests it is handed and, when a send function was supplied, passes that function an
 * encoded invite, answer or attach message. QCoro tasks start eagerly and these bodies await
 * nothing, so the records are filled by the time the call returns.
 */
#include "fake_media_peer.h"

#include "ringlane/model/verto/send/invite_answer_message.h"

namespace zelmo::ringlane::testing {

const QString FakeMediaPeer::kLocalSdp =
    QStringLiteral("v=0\r\no=- 2 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\n");

QCoro::Task<> FakeMediaPeer::invite(InviteRequest request) {
    if (m_send) {
        const InviteParams params{DialogParams::forCall(request.callId, request.callerName, request.callerNumber,
                                                        request.encodedClientState, request.destinationNumber),
                                  kLocalSdp, request.sessionId, false, std::nullopt};
        m_send(InviteAnswerMessage(InviteAnswerMessage::Kind::invite, params).encode());
    }
    // Moved last, because the parameters above read the request's fields and a move may empty
    // them. The message therefore goes out before the request shows up in the record.
    invites.push_back(std::move(request));
    co_return;
}

QCoro::Task<> FakeMediaPeer::accept(AcceptRequest request) {
    if (m_send) {
        const auto kind = request.isAttach ? InviteAnswerMessage::Kind::attach : InviteAnswerMessage::Kind::answer;
        // An accept goes out under the session id given at construction, whereas an invite uses
        // the one in its request.
        const InviteParams params{DialogParams::forCall(request.callId, QString(), request.callerNumber,
                                                        request.clientState, request.remoteNumber),
                                  kLocalSdp, m_sessionId, false, request.answeredDeviceToken};
        m_send(InviteAnswerMessage(kind, params).encode());
    }
    accepts.push_back(std::move(request));
    co_return;
}

QCoro::Task<> FakeMediaPeer::remoteSessionReceived(QString sdp) {
    remoteSdps << sdp;
    co_return;
}

void FakeMediaPeer::handleRemoteCandidate(QString callId, QString candidate, QString sdpMid, int sdpMLineIndex) {
    candidates.push_back(Candidate{std::move(callId), std::move(candidate), std::move(sdpMid), sdpMLineIndex});
}

QCoro::Task<> FakeMediaPeer::handleUpdateMediaResponse(UpdateMediaResponse response) {
    mediaUpdates.push_back(std::move(response));
    co_return;
}

}  // namespace zelmo::ringlane::testing
