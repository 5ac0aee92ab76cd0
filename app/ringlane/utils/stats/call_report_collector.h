#pragma once

#include "base/clock.h"
#include "base/json.h"
#include "ringlane/peer/rtc_stats_source.h"
#include "ringlane/utils/logging/call_report_log_collector.h"
#include "ringlane/utils/stats/call_report_options.h"
#include "ringlane/utils/stats/call_summary.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace zelmo::ringlane {

class CallReportUploader;

// Polls one media session's statistics every interval and folds them into intervals of averages
// and last counters; at the end of the call posts them with the call's log as the call report.
// A closed connection answers with an empty report, and such a poll changes nothing.
class CallReportCollector {
public:
    CallReportCollector(std::shared_ptr<CallReportLogCollector> logCollector, CallReportOptions options = {},
                        Clock& clock = Clock::system(), std::shared_ptr<CallReportUploader> uploader = nullptr);
    ~CallReportCollector();
    CallReportCollector(const CallReportCollector&) = delete;
    CallReportCollector& operator=(const CallReportCollector&) = delete;

    // The source must outlive the collector's polls; `stop` ends them.
    void start(RtcStatsSource& peerConnection);
    // Cancels the timer, moves the stop time and, once started, polls a last time.
    QCoro::Task<> stop();

    void cacheIceCandidate(const QString& candidate, bool isLocal);
    void cacheIceCandidatesFromSdp(const QString& sdp);

    // Writes the local copy and uploads; nothing without intervals. Never fails towards its caller
    // and may outlive the collector.
    QCoro::Task<> postReport(const QString& callReportId, const QString& socketAddress, CallSummary summary,
                             std::optional<QString> voiceSdkId);

    const std::vector<Json>& intervals() const { return m_intervals; }
    const Json& cachedCandidates() const { return m_candidates; }
    int segmentCounter() const { return m_segmentCounter; }

private:
    struct Samples {
        std::vector<double> outboundAudioLevels;
        std::vector<double> inboundAudioLevels;
        std::vector<double> jitterMs;
        std::vector<double> roundTripTimes;
        std::vector<double> outboundBitrates;
        std::vector<double> inboundBitrates;
    };

    QCoro::Task<> poll();
    void absorb(const RtcStatsReport& report, qint64 nowMs);
    Json buildInterval(const QDateTime& end) const;
    Json candidateStats(const QString& id, const QString& fallbackMarker) const;

    std::shared_ptr<CallReportLogCollector> m_logCollector;
    CallReportOptions m_options;
    Clock& m_clock;
    std::shared_ptr<CallReportUploader> m_uploader;

    RtcStatsSource* m_peerConnection = nullptr;
    std::unique_ptr<Timer> m_timer;
    std::vector<Json> m_intervals;
    QDateTime m_reportStart;
    QDateTime m_intervalStart;
    std::optional<QDateTime> m_stopTime;
    int m_segmentCounter = 0;
    Samples m_samples;
    std::optional<Json> m_lastOutbound;
    std::optional<Json> m_lastInbound;
    std::optional<Json> m_lastPair;
    QString m_localCandidateId;
    QString m_remoteCandidateId;
    std::optional<double> m_previousBytesSent;
    std::optional<double> m_previousBytesReceived;
    std::optional<qint64> m_previousPollMs;
    Json m_candidates = Json::object();
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo::ringlane
