#pragma once

#include "base/clock.h"
#include "base/json.h"
#include "ringlane/utils/stats/call_quality_metrics.h"
#include "ringlane/utils/stats/stats_peer_connection.h"

#include <QCoroTask>
#include <QString>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace zelmo::ringlane {

class TxSocket;

// Streams a debug report of one media session over the signalling socket: a start message, after
// 2 s the connection's configuration and from then on its events, a statistics snapshot every 3 s
// and a quality sample every 100 ms, and a stop message. Nothing of it is answered by the server.
class WebRTCStatsReporter {
public:
    using QualityHandler = std::function<void(const CallQualityMetrics&)>;
    struct Track {
        QString trackId;
        QString kind;
    };

    // `sendingFlag` off drops every message (sampling still runs). The socket and the connection must
    // outlive the reporter.
    WebRTCStatsReporter(TxSocket& socket, StatsPeerConnection& peerConnection, QString connectionId, QString peerId,
                        bool sendingFlag, QualityHandler qualityHandler, Clock& clock = Clock::system());
    ~WebRTCStatsReporter();
    WebRTCStatsReporter(const WebRTCStatsReporter&) = delete;
    WebRTCStatsReporter& operator=(const WebRTCStatsReporter&) = delete;

    // Starts the report once; later calls wait for that same start. Ends after the 2 s wait.
    QCoro::Task<> startStatsReporting();
    // Stops for good; the stop message goes only when the start message went.
    void stopStatsReporting();

    bool isReporting() const { return m_reporting; }
    bool isStopped() const { return m_stopped; }
    const QString& reportId() const { return m_reportId; }

    // The connection's events, handed over by the media peer; read only while the report observes
    // the connection (after the 2 s wait, until stop).
    void onIceGatheringStateChange(const QString& state);
    void onIceConnectionStateChange(const QString& state);
    void onSignalingStateChange(const QString& state);
    void onIceCandidate(const QString& candidate, const QString& sdpMid, int sdpMLineIndex);
    void onTrack(const QString& streamId, const std::vector<Track>& audioTracks,
                 const std::vector<Track>& videoTracks);
    void onNegotiationNeeded();

private:
    struct PendingStart;

    QCoro::Task<> runStart(std::shared_ptr<PendingStart> pending, quint64 generation);
    QCoro::Task<> sendSignalingState(QString state);
    QCoro::Task<> collectCallQualityMetrics();
    QCoro::Task<> sendStatsSnapshot();
    void sendEvent(const QString& event, const QString& tag, Json data);
    void send(const Json& message);
    bool observing() const { return m_observing && !m_stopped; }

    TxSocket& m_socket;
    StatsPeerConnection& m_peerConnection;
    QString m_connectionId;
    QString m_peerId;
    bool m_sendingFlag;
    QualityHandler m_qualityHandler;
    Clock& m_clock;

    QString m_reportId;
    bool m_stopped = false;
    bool m_reporting = false;
    bool m_observing = false;
    bool m_startReportSent = false;
    quint64 m_generation = 0;
    std::shared_ptr<PendingStart> m_pendingStart;
    std::unique_ptr<Timer> m_qualityTimer;
    std::unique_ptr<Timer> m_statsTimer;
    std::deque<QString> m_queue;
    // Shared with the work in flight so that a late statistics answer finds the reporter gone.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo::ringlane
