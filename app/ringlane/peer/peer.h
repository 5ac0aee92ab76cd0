#pragma once

#include "base/clock.h"
#include "base/json.h"
#include "platform/rtc_ice_candidate.h"
#include "platform/rtc_media_stream.h"
#include "platform/rtc_peer_connection.h"
#include "ringlane/peer/audio_constraints.h"
#include "ringlane/peer/connection_state_watch.h"
#include "ringlane/peer/ice_restart.h"
#include "ringlane/peer/local_audio_controls.h"
#include "ringlane/peer/local_candidate_sender.h"
#include "ringlane/peer/media_peer.h"
#include "ringlane/peer/media_peer_settings.h"
#include "ringlane/peer/media_session.h"
#include "ringlane/peer/negotiation_quiet_period.h"
#include "ringlane/peer/peer_configuration.h"
#include "ringlane/peer/peer_statistics.h"
#include "ringlane/peer/settled_description.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmo {
class WebRtcClient;
}

namespace zelmo::ringlane {

class TelnyxClient;
class TxSocket;

// The audio side of one call: captures the microphone, owns the call's peer connection, runs the
// offer/answer exchange, trickles its candidates (or sends one complete description once gathering
// settles), applies the far end's description and candidates, and feeds the call's statistics.
// One peer serves one call and is not reused. Its parts keep the connection's configuration, follow
// the connection's states, send a whole description once gathering settles, restart ICE and switch
// the microphone and loudspeaker.
//
// Work that waits on the plug-in may still be under way when the call lets go of its peer: such
// work finds the peer gone when it resumes and ends there.
class Peer final : public MediaPeer {
public:
    Peer(WebRtcClient& webRtc, TxSocket& socket, TelnyxClient& client, const MediaPeerSettings& settings,
         Clock& clock = Clock::system());
    ~Peer() override;
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    QCoro::Task<> invite(InviteRequest request) override;
    QCoro::Task<> accept(AcceptRequest request) override;
    QCoro::Task<> remoteSessionReceived(QString sdp) override;
    void handleRemoteCandidate(QString callId, QString candidate, QString sdpMid, int sdpMLineIndex) override;
    QCoro::Task<> handleUpdateMediaResponse(UpdateMediaResponse response) override;
    void muteUnmuteMic() override;
    void setMuteState() override;
    void enableSpeakerPhone() override;
    void closeSession() override;
    std::shared_ptr<RtcPeerConnection> peerConnection() const override { return m_peerConnection; }
    QString direction() const override { return m_direction; }
    QCoro::Task<> stopStats(QString id) override;
    QCoro::Task<> postCallReport(QString callId, std::optional<QString> callerNumber,
                                 std::optional<QString> destinationNumber, QString direction, QString state) override;

    void setCallReportConfig() { m_statistics.setCallReportConfig(); }
    // False without a connection; the peer starts them itself once its media session exists.
    QCoro::Task<bool> startStats(QString callId, QString peerId, QString callerNumber, QString destinationNumber,
                                 QString direction);
    // Captures the microphone with the peer's processing flags and hands the stream to onLocalStream.
    QCoro::Task<std::shared_ptr<RtcMediaStream>> createStream();
    // A new offer with an ICE restart, sent as a media update once gathering settles.
    QCoro::Task<> startIceRenegotiation(QString callId, QString sessionId);

    const QString& selfId() const { return m_selfId; }
    const std::optional<MediaSession>& session() const { return m_session; }
    const std::shared_ptr<RtcMediaStream>& localStream() const { return m_localStream; }
    const std::vector<std::shared_ptr<RtcMediaStream>>& remoteStreams() const { return m_remoteStreams; }
    bool useTrickleIce() const { return m_useTrickleIce; }

    // What the connection is created with: the ICE servers (the production list when none are
    // given) and Plan B semantics; the offer/answer constraints; the microphone request.
    Json connectionConfiguration() const;
    static Json offerConstraints();
    Json userMediaConstraints() const;

private:
    QCoro::Task<bool> createSession(QString callId, QString callerNumber, QString destinationNumber, QString direction);
    void installHandlers(RtcPeerConnection& connection);
    QCoro::Task<> sendOffer(InviteRequest request);
    QCoro::Task<> sendAnswer(AcceptRequest request);
    QCoro::Task<> setRemoteAndFlush(RtcSessionDescription description);
    QCoro::Task<> finishSession(std::shared_ptr<RtcMediaStream> stream, std::shared_ptr<RtcPeerConnection> connection,
                                QString sid);
    void sendInvite(const InviteRequest& request, const QString& sdp);
    void sendAnswerMessage(const AcceptRequest& request, const QString& sdp);

    void onStreamAdded(const std::shared_ptr<RtcMediaStream>& stream);
    void onStreamRemoved(const QString& streamId);

    WebRtcClient& m_webRtc;
    TxSocket& m_socket;
    TelnyxClient& m_client;
    QString m_selfId;
    bool m_debug;
    bool m_useTrickleIce;
    PeerConfiguration m_configuration;

    QString m_callId;
    QString m_direction;
    std::optional<MediaSession> m_session;
    bool m_sessionClosed = false;
    std::shared_ptr<RtcPeerConnection> m_peerConnection;
    std::shared_ptr<RtcMediaStream> m_localStream;
    std::vector<std::shared_ptr<RtcMediaStream>> m_remoteStreams;

    PeerStatistics m_statistics;
    NegotiationQuietPeriod m_quietPeriod;
    LocalCandidateSender m_localCandidates;
    SettledDescription m_settledDescription;
    IceRestart m_iceRestart;
    ConnectionStateWatch m_connectionStates;
    LocalAudioControls m_audioControls;
    // The connection's signals reach the peer through this; it goes with the peer.
    QObject m_signalContext;
    // Work that resumes after the peer went away finds this expired.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo::ringlane
