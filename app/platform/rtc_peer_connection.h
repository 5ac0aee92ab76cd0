#pragma once

#include "base/json.h"
#include "engine/event_channel.h"
#include "platform/rtc_ice_candidate.h"
#include "platform/rtc_media_stream.h"
#include "platform/rtc_session_description.h"
#include "ringlane/peer/rtc_stats_source.h"

#include <QCborMap>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace zelmo {

class WebRtcClient;

// One peer connection held by the WebRTC plug-in. Its events arrive as signals on the event loop;
// the last reported states stay readable. Several observers (the media peer, the statistics
// reporters) may follow the same connection.
//
// Once close() or dispose() has started, the connection is done for this side: statistics answer
// an empty report without asking the plug-in, so a late poll never reaches a disposed id.
class RtcPeerConnection : public QObject, public ringlane::RtcStatsSource {
    Q_OBJECT
public:
    RtcPeerConnection(WebRtcClient& client, QString id, Json configuration);
    ~RtcPeerConnection() override;

    const QString& id() const { return m_id; }
    // The configuration it was created with ({iceServers, sdpSemantics}).
    const Json& configuration() const { return m_configuration; }

    const QString& iceGatheringState() const { return m_iceGatheringState; }
    const QString& iceConnectionState() const { return m_iceConnectionState; }
    const QString& connectionState() const { return m_connectionState; }
    const QString& signalingState() const { return m_signalingState; }
    const std::vector<std::shared_ptr<RtcMediaStream>>& localStreams() const { return m_localStreams; }
    const std::vector<std::shared_ptr<RtcMediaStream>>& remoteStreams() const { return m_remoteStreams; }
    bool isClosed() const { return m_closed; }

    QCoro::Task<RtcSessionDescription> createOffer(Json constraints);
    QCoro::Task<RtcSessionDescription> createAnswer(Json constraints);
    QCoro::Task<> setLocalDescription(RtcSessionDescription description);
    QCoro::Task<> setRemoteDescription(RtcSessionDescription description);
    QCoro::Task<std::optional<RtcSessionDescription>> getLocalDescription();
    QCoro::Task<std::optional<RtcSessionDescription>> getRemoteDescription();
    QCoro::Task<> addCandidate(RtcIceCandidate candidate);
    QCoro::Task<> addStream(std::shared_ptr<RtcMediaStream> stream);
    QCoro::Task<> removeStream(std::shared_ptr<RtcMediaStream> stream);
    QCoro::Task<ringlane::RtcStatsReport> getStats() override;
    QCoro::Task<> close();
    // Frees the plug-in's connection; its events end.
    QCoro::Task<> dispose();

    // Starts the events; the client does this right after the plug-in made the connection.
    void listen();

signals:
    void iceCandidate(const zelmo::RtcIceCandidate& candidate);
    // This side has no more local candidates.
    void iceGatheringEnded();
    void iceGatheringStateChanged(const QString& state);
    void iceConnectionStateChanged(const QString& state);
    void connectionStateChanged(const QString& state);
    void signalingStateChanged(const QString& state);
    void streamAdded(const std::shared_ptr<zelmo::RtcMediaStream>& stream);
    void streamRemoved(const QString& streamId);
    // The first decoded audio of the far end reached the output.
    void remoteAudioStarted();

private:
    QCoro::Task<RtcSessionDescription> create(QString method, Json constraints);
    QCoro::Task<> setDescription(QString method, RtcSessionDescription description);
    QCoro::Task<std::optional<RtcSessionDescription>> getDescription(QString method);
    QCoro::Task<QCborValue> invoke(QString method, QCborMap arguments = {});
    void onEvent(const QCborValue& event);

    WebRtcClient& m_client;
    QString m_id;
    Json m_configuration;
    engine::EventChannel m_events;
    std::unique_ptr<engine::EventSubscription> m_subscription;
    QString m_iceGatheringState = QStringLiteral("new");
    QString m_iceConnectionState = QStringLiteral("new");
    QString m_connectionState = QStringLiteral("new");
    QString m_signalingState = QStringLiteral("stable");
    std::vector<std::shared_ptr<RtcMediaStream>> m_localStreams;
    std::vector<std::shared_ptr<RtcMediaStream>> m_remoteStreams;
    bool m_closed = false;
};

}  // namespace zelmo
