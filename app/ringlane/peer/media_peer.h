#pragma once

#include "ringlane/model/verto/receive/incoming_invite_params.h"
#include "ringlane/model/verto/receive/update_media_response.h"

#include <QCoroTask>
#include <QString>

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

    virtual QCoro::Task<> invite(InviteRequest request) = 0;
    virtual QCoro::Task<> accept(AcceptRequest request) = 0;
    virtual QCoro::Task<> remoteSessionReceived(QString sdp) = 0;
    virtual void handleRemoteCandidate(QString callId, QString candidate, QString sdpMid, int sdpMLineIndex) = 0;
    virtual QCoro::Task<> handleUpdateMediaResponse(UpdateMediaResponse response) = 0;
    virtual void muteUnmuteMic() = 0;
    virtual void setMuteState() = 0;
    virtual void enableSpeakerPhone() = 0;
    virtual void closeSession() = 0;
};

}  // namespace zelmo::ringlane
