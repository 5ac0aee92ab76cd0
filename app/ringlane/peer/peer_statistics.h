#pragma once

#include "base/clock.h"
#include "platform/rtc_ice_candidate.h"
#include "platform/rtc_media_stream.h"
#include "platform/rtc_peer_connection.h"
#include "ringlane/utils/logging/call_report_log_collector.h"
#include "ringlane/utils/stats/call_report_collector.h"
#include "ringlane/utils/stats/webrtc_stats_reporter.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>

namespace zelmo::ringlane {

class PeerStatsConnection;
class TelnyxClient;
class TxSocket;

// The statistics of one media peer: the call report (statistics intervals and the call's log) and,
// with the debug flag, the debug statistics stream. The peer feeds it its candidates, descriptions
// and the connection's state changes.
class PeerStatistics {
public:
    PeerStatistics(TelnyxClient& client, TxSocket& socket, Clock& clock, bool debug);
    ~PeerStatistics();
    PeerStatistics(const PeerStatistics&) = delete;
    PeerStatistics& operator=(const PeerStatistics&) = delete;

    // The call report's sampling: 5000 ms, level "debug", at most 1000 log entries.
    void setCallReportConfig();

    // False without a connection. Waits for the debug stream's start when it runs.
    QCoro::Task<bool> start(std::shared_ptr<RtcPeerConnection> connection, QString callId, QString peerId,
                            QString callerNumber, QString destinationNumber, QString direction,
                            WebRTCStatsReporter::QualityHandler qualityHandler);
    QCoro::Task<> stop(QString id);
    QCoro::Task<> postCallReport(QString callId, std::optional<QString> callerNumber,
                                 std::optional<QString> destinationNumber, QString direction, QString state);
    // The connection dropped its ICE link: the debug stream ends, the call report goes on.
    void stopDebugReport();

    void localCandidate(const RtcIceCandidate& candidate);
    void remoteCandidate(const QString& candidate);
    void remoteDescription(const QString& sdp);
    void iceGatheringStateChanged(const QString& callId, const QString& state);
    void signalingStateChanged(const QString& callId, const QString& state);
    void iceConnectionStateChanged(const QString& callId, const QString& state);
    void streamAdded(const RtcMediaStream& stream);
    // The call-setup breakdown of the latency tracker, once the connection is up.
    void addTimingLines(const std::vector<Json>& lines);

private:
    TelnyxClient& m_client;
    std::weak_ptr<const void> m_clientLifetime;
    TxSocket& m_socket;
    Clock& m_clock;
    bool m_debug;
    int m_callReportIntervalMs = 5000;
    QString m_callReportLogLevel = QStringLiteral("debug");
    int m_callReportMaxLogEntries = 1000;

    std::unique_ptr<PeerStatsConnection> m_connection;
    std::shared_ptr<CallReportLogCollector> m_logCollector;
    std::unique_ptr<CallReportCollector> m_callReportCollector;
    std::unique_ptr<WebRTCStatsReporter> m_statsReporter;
};

}  // namespace zelmo::ringlane
