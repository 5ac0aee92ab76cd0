/*
 * Runs two statistics consumers of a call over one connection: a call report, collected from
 * start() on, and a debug stream, which exists only with the debug flag. The peer's events are
 * passed to whichever of them exists, so events before the first start() are dropped. The log
 * collector is shared with the report collector, which is how logged state changes can reach the
 * report. After the call, stop() ends the sampling and postCallReport() sends what was gathered;
 * the collectors stay in place until the next start() or destruction.
 */
#include "ringlane/peer/peer_statistics.h"

#include "ringlane/peer/peer_stats_connection.h"
#include "ringlane/telnyx_client.h"
#include "ringlane/utils/logging/global_logger.h"
#include "ringlane/utils/stats/call_summary.h"

namespace zelmo::ringlane {
namespace {

// At the 5000 ms interval used here, 360 intervals cover 30 minutes: 360 x 5 s = 1800 s.
constexpr int kMaxIntervals = 360;

}  // namespace

// The client is held by reference, so a weak token of its lifetime is taken along to tell later
// whether it still exists.
PeerStatistics::PeerStatistics(TelnyxClient& client, TxSocket& socket, Clock& clock, bool debug)
    : m_client(client), m_clientLifetime(client.lifetime()), m_socket(socket), m_clock(clock), m_debug(debug) {}

// Defined here because the header only declares PeerStatsConnection, and its unique_ptr needs the
// full type to delete it. Members go in reverse order, so both collectors are destroyed before the
// connection adapter they read.
PeerStatistics::~PeerStatistics() = default;

// The values are read by start() when it makes the collectors, so a change has to come before it.
void PeerStatistics::setCallReportConfig() {
    m_callReportIntervalMs = 5000;
    m_callReportLogLevel = QStringLiteral("debug");
    m_callReportMaxLogEntries = 1000;
}

QCoro::Task<bool> PeerStatistics::start(std::shared_ptr<RtcPeerConnection> connection, QString callId, QString peerId,
                                        QString callerNumber, QString destinationNumber, QString direction,
                                        WebRTCStatsReporter::QualityHandler qualityHandler) {
    if (!connection) {
        GlobalLogger::d(QStringLiteral("Peer :: No peer connection for statistics of ") + callId);
        co_return false;
    }
    // The collectors read the connection through the adapter: they go before it is replaced.
    m_statsReporter.reset();
    m_callReportCollector.reset();
    m_connection = std::make_unique<PeerStatsConnection>(std::move(connection));

    m_logCollector = std::make_shared<CallReportLogCollector>(m_callReportMaxLogEntries, m_callReportLogLevel, m_clock);
    m_logCollector->logCallStarted(callId, callerNumber, destinationNumber, direction);
    m_callReportCollector = std::make_unique<CallReportCollector>(
        m_logCollector, CallReportOptions{m_callReportIntervalMs, kMaxIntervals}, m_clock);
    m_callReportCollector->start(*m_connection);
    GlobalLogger::d(QStringLiteral("Peer :: CallReportCollector started for ") + callId);

    if (!m_debug) {
        GlobalLogger::d(QStringLiteral("Peer :: Debug statistics are off for ") + callId);
        co_return true;
    }
    m_statsReporter = std::make_unique<WebRTCStatsReporter>(m_socket, *m_connection, callId, peerId, m_client.debug(),
                                                            std::move(qualityHandler), m_clock);
    QCoro::Task<> reporting = m_statsReporter->startStatsReporting();
    co_await reporting;
    co_return true;
}

QCoro::Task<> PeerStatistics::stop(QString id) {
    // The debug stream stops first: nothing of this object is touched once the last poll is awaited.
    if (m_debug) {
        stopDebugReport();
        GlobalLogger::d(QStringLiteral("Peer :: Stats Manager stopped for ") + id);
    }
    // The collector is stopped but not reset, because postCallReport() needs it afterwards. After
    // the wait only the id is used, a copy held by the coroutine itself.
    if (m_callReportCollector) {
        QCoro::Task<> stopping = m_callReportCollector->stop();
        co_await stopping;
    }
    GlobalLogger::d(QStringLiteral("Peer :: CallReportCollector stopped for ") + id);
}

void PeerStatistics::stopDebugReport() {
    if (m_statsReporter) {
        m_statsReporter->stopStatsReporting();
    }
}

QCoro::Task<> PeerStatistics::postCallReport(QString callId, std::optional<QString> callerNumber,
                                             std::optional<QString> destinationNumber, QString direction,
                                             QString state) {
    if (!m_callReportCollector) {
        GlobalLogger::d(QStringLiteral("Peer :: No call report collector for ") + callId);
        co_return;
    }
    // The report is finished in the background after the call ended; the client may be gone by then.
    if (m_clientLifetime.expired()) {
        GlobalLogger::d(QStringLiteral("Peer :: The client is gone; no call report for ") + callId);
        co_return;
    }
    // The client is used from here to the call that posts the report, with no suspension between
    // the lifetime check and the last use; a co_await added in between would need a new check.
    const std::optional<QString> reportId = m_client.callReportId();
    if (!reportId) {
        GlobalLogger::d(QStringLiteral("Peer :: No call report id for ") + callId);
        co_return;
    }
    const QString hostAddress = m_client.hostAddress();
    if (hostAddress.isEmpty()) {
        GlobalLogger::e(QStringLiteral("Peer :: No host address to post the call report of ") + callId);
        co_return;
    }
    // The log collector exists whenever the report collector does, as start() makes it first. The
    // end is logged before posting so that the report's log can include it; the early returns
    // above log no end.
    m_logCollector->logCallEnded(callId, state);
    CallSummary summary;
    summary.callId = callId;
    summary.destinationNumber = destinationNumber;
    summary.callerNumber = callerNumber;
    summary.direction = direction;
    summary.state = state;
    const std::optional<PushMetaData>& push = m_client.pushMetaData();
    std::optional<QString> voiceSdkId = push ? push->voiceSdkId : std::nullopt;
    QCoro::Task<> posting = m_callReportCollector->postReport(*reportId, hostAddress, summary, std::move(voiceSdkId));
    co_await posting;
}

void PeerStatistics::localCandidate(const RtcIceCandidate& candidate) {
    if (m_callReportCollector) {
        m_callReportCollector->cacheIceCandidate(candidate.candidate, true);
    }
    if (m_statsReporter) {
        // A missing media line index is reported as 0 and a missing mid as empty text.
        m_statsReporter->onIceCandidate(candidate.candidate, candidate.sdpMid.value_or(QString()),
                                        candidate.sdpMLineIndex.value_or(0));
    }
}

// Remote candidates go to the call report only; false marks them as remote, where localCandidate()
// passes true.
void PeerStatistics::remoteCandidate(const QString& candidate) {
    if (m_callReportCollector) {
        m_callReportCollector->cacheIceCandidate(candidate, false);
    }
}

void PeerStatistics::remoteDescription(const QString& sdp) {
    if (m_callReportCollector) {
        m_callReportCollector->cacheIceCandidatesFromSdp(sdp);
    }
}

void PeerStatistics::iceGatheringStateChanged(const QString& callId, const QString& state) {
    if (m_logCollector) {
        m_logCollector->logIceGatheringStateChanged(callId, state);
    }
    if (m_statsReporter) {
        m_statsReporter->onIceGatheringStateChange(state);
    }
}

void PeerStatistics::signalingStateChanged(const QString& callId, const QString& state) {
    if (m_logCollector) {
        m_logCollector->logSignalingStateChanged(callId, state);
    }
    if (m_statsReporter) {
        m_statsReporter->onSignalingStateChange(state);
    }
}

void PeerStatistics::iceConnectionStateChanged(const QString& callId, const QString& state) {
    if (m_logCollector) {
        m_logCollector->logIceConnectionStateChanged(callId, state);
    }
    if (m_statsReporter) {
        m_statsReporter->onIceConnectionStateChange(state);
    }
}

void PeerStatistics::streamAdded(const RtcMediaStream& stream) {
    if (!m_statsReporter) {
        return;
    }
    // Whatever is not audio lands in the video list; the reporter gets both lists, even when one
    // is empty.
    std::vector<WebRTCStatsReporter::Track> audio;
    std::vector<WebRTCStatsReporter::Track> video;
    for (const auto& track : stream.tracks()) {
        (track->isAudio() ? audio : video).push_back({track->id(), track->kind()});
    }
    m_statsReporter->onTrack(stream.id(), audio, video);
}

void PeerStatistics::addTimingLines(const std::vector<Json>& lines) {
    if (m_logCollector) {
        m_logCollector->addTimingLines(lines);
    }
}

}  // namespace zelmo::ringlane
