#pragma once

#include "ringlane/model/verto/receive/incoming_invite_params.h"
#include "ringlane/model/verto/receive/update_media_response.h"
#include "ringlane/peer/media_session.h"
#include "ringlane/utils/stats/call_quality_metrics.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zelmo::ringlane {

// The media side of one call, as the session and the calls see it. The engine behind it lives in
// the WebRTC plug-in and is reached over its channel; nothing here depends on a concrete engine.
// A peer sends its own invite, answer, attach, candidate and end-of-candidates frames.
class MediaPeer {
public:
    virtual ~MediaPeer() = default;

    struct InviteRequest {
        QString callerName;
        QString callerNumber;
        QString destinationNumber;
        QString encodedClientState;
        QString callId;
        QString sessionId;
    };
    struct AcceptRequest {
        QString callerNumber;
        QString remoteNumber;
        QString clientState;
        QString callId;
        IncomingInviteParams invite;
        bool isAttach = false;
        std::optional<QString> answeredDeviceToken;
    };

    // Set by the application: the microphone stream once captured, and each stream the far end adds.
    std::function<void(const std::shared_ptr<RtcMediaStream>&)> onLocalStream;
    std::function<void(const MediaSession&, const std::shared_ptr<RtcMediaStream>&)> onRemoteStream;
    // Set by the call; the debug statistics stream hands its quality samples here.
    std::function<void(const CallQualityMetrics&)> onCallQualityChange;

    virtual QCoro::Task<> invite(InviteRequest request) = 0;
    virtual QCoro::Task<> accept(AcceptRequest request) = 0;
    virtual QCoro::Task<> remoteSessionReceived(QString sdp) = 0;
    virtual void handleRemoteCandidate(QString callId, QString candidate, QString sdpMid, int sdpMLineIndex) = 0;
    virtual QCoro::Task<> handleUpdateMediaResponse(UpdateMediaResponse response) = 0;
    virtual void muteUnmuteMic() = 0;
    virtual void setMuteState() = 0;
    virtual void enableSpeakerPhone() = 0;
    virtual void closeSession() = 0;

    // The call's connection once its media session exists; the application reads its states and
    // streams to tell whether the call's media is alive.
    virtual std::shared_ptr<RtcPeerConnection> peerConnection() const = 0;
    // "outbound" once the peer placed the call, "inbound" once it answered one, else empty.
    virtual QString direction() const = 0;
    // `id` only names the stop in the log.
    virtual QCoro::Task<> stopStats(QString id) = 0;
    virtual QCoro::Task<> postCallReport(QString callId, std::optional<QString> callerNumber,
                                         std::optional<QString> destinationNumber, QString direction,
                                         QString state) = 0;
};

}  // namespace zelmo::ringlane
