/*
 * Turns repeated statistics reports of one connection into a list of JSON intervals and finally
 * into an upload. The timer set by `start` runs `poll`, which hands each non-empty report to
 * `absorb`; that gathers samples and, once the interval's time is up, has `buildInterval` close
 * it. ICE candidates are cached on the side, from reports and from candidate lines, and looked up
 * when an interval closes. Awaiting `stop` before `postReport` lets the last poll contribute and
 * gives the summary its end time and duration.
 */
#include "ringlane/utils/stats/call_report_collector.h"

#include "ringlane/utils/detached_task.h"
#include "ringlane/utils/logging/global_logger.h"
#include "ringlane/utils/stats/call_report_segmenter.h"
#include "ringlane/utils/stats/call_report_uploader.h"
#include "ringlane/utils/stats/report_timestamp.h"
#include "ringlane/utils/stats/stats_values.h"

#include <exception>

namespace zelmo::ringlane {
namespace {

std::string utf8(const QString& text) {
    return text.toStdString();
}

// Writes the key only if the source yields a value, so a missing counter stays absent from the
// report and does not appear as 0. `sourceKey` is for a source that uses another name. The helpers
// below follow the same rule.
void putWhole(Json& target, const char* key, const Json& source, const char* sourceKey = nullptr) {
    if (const auto value = StatsValues::whole(source, sourceKey ? sourceKey : key)) {
        target[key] = *value;
    }
}

void putNumber(Json& target, const char* key, const std::optional<double>& value) {
    if (value) {
        target[key] = *value;
    }
}

void putText(Json& target, const char* key, const Json& source, const char* sourceKey = nullptr) {
    if (const auto value = StatsValues::text(source, sourceKey ? sourceKey : key)) {
        target[key] = utf8(*value);
    }
}

void putBoolean(Json& target, const char* key, const Json& source) {
    if (const auto value = StatsValues::boolean(source, key)) {
        target[key] = *value;
    }
}

bool isAudio(const RtcStats& stats) {
    return StatsValues::text(stats.values, "kind") == QStringLiteral("audio");
}

// The whole text must be a decimal integer: `12a` and the empty text give none, and the caller
// then leaves its key out.
std::optional<qint64> parseWhole(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

}  // namespace

// The report's start time is taken here and not in `start`, so the reported duration counts from
// construction. The clock is held by reference and must outlive the collector.
CallReportCollector::CallReportCollector(std::shared_ptr<CallReportLogCollector> logCollector,
                                         CallReportOptions options, Clock& clock,
                                         std::shared_ptr<CallReportUploader> uploader)
    : m_logCollector(std::move(logCollector)),
      m_options(options),
      m_clock(clock),
      m_uploader(std::move(uploader)),
      m_reportStart(clock.now()) {}

// A poll may still be waiting for its statistics; it holds its own share of this flag and learns
// from it that the members are gone.
CallReportCollector::~CallReportCollector() {
    *m_alive = false;
}

void CallReportCollector::start(RtcStatsSource& peerConnection) {
    m_peerConnection = &peerConnection;
    m_intervalStart = m_clock.now();
    m_timer = m_clock.periodic(std::chrono::milliseconds(m_options.intervalMs),
                               [this] { runDetached(poll(), QStringLiteral("Call report statistics poll failed")); });
}

// The timer goes first, so that no further tick follows the stop time. The last poll adds its
// samples but closes an interval only if the full length has passed: with the default 5000 ms, a
// call stopped 3 seconds after `start` has none, and `postReport` then posts nothing.
QCoro::Task<> CallReportCollector::stop() {
    m_timer.reset();
    m_stopTime = m_clock.now();
    if (m_peerConnection) {
        QCoro::Task<> last = poll();
        co_await last;
    }
}

QCoro::Task<> CallReportCollector::poll() {
    if (!m_peerConnection) {
        co_return;
    }
    // Copied into the coroutine before it suspends, since the collector may be destroyed during
    // the wait. After the wait no member may be touched until this flag has been tested.
    const std::shared_ptr<bool> alive = m_alive;
    RtcStatsReport report;
    try {
        QCoro::Task<RtcStatsReport> request = m_peerConnection->getStats();
        report = co_await request;
    } catch (const std::exception& error) {
        GlobalLogger::w(QStringLiteral("Call report statistics poll failed: ") + QString::fromUtf8(error.what()));
        co_return;
    }
    // A closed connection has nothing more to say; its empty answer must not close an interval.
    if (!*alive || report.empty()) {
        co_return;
    }
    // The time is read once the answer is there, so bitrates are divided by the time between
    // answers, not between timer ticks.
    absorb(report, m_clock.now().toMSecsSinceEpoch());
}

// Momentary values such as levels and jitter are collected for averaging, while whole entries are
// kept as the latest counters. The interval is closed last, so the report that completes it still
// counts in it.
void CallReportCollector::absorb(const RtcStatsReport& report, qint64 nowMs) {
    // Bits per second from two readings of a running byte counter: 45,000 and then 65,000 bytes,
    // 5000 ms apart, give 20,000 * 8 * 1000 / 5000 = 32,000. The first poll has no predecessor and
    // adds nothing, nor does one with no time elapsed.
    const auto bitrate = [this, nowMs](std::optional<double> bytes, std::optional<double> previous,
                                       std::vector<double>& into) {
        if (bytes && previous && m_previousPollMs && nowMs - *m_previousPollMs > 0) {
            into.push_back((*bytes - *previous) * 8 * 1000 / static_cast<double>(nowMs - *m_previousPollMs));
        }
    };

    for (const RtcStats& stats : report) {
        if (stats.type == QLatin1String("outbound-rtp") && isAudio(stats)) {
            m_lastOutbound = stats.values;
            if (const auto level = StatsValues::number(stats.values, "audioLevel")) {
                m_samples.outboundAudioLevels.push_back(*level);
            }
            const auto bytes = StatsValues::number(stats.values, "bytesSent");
            bitrate(bytes, m_previousBytesSent, m_samples.outboundBitrates);
            // Overwritten even when the counter is missing. The next report then only sets a new
            // base; otherwise bytes from two gaps would be divided by the time of one.
            m_previousBytesSent = bytes;
        } else if (stats.type == QLatin1String("inbound-rtp") && isAudio(stats)) {
            m_lastInbound = stats.values;
            if (const auto level = StatsValues::number(stats.values, "audioLevel")) {
                m_samples.inboundAudioLevels.push_back(*level);
            }
            if (const auto jitter = StatsValues::number(stats.values, "jitter")) {
                m_samples.jitterMs.push_back(*jitter * 1000);
            }
            const auto bytes = StatsValues::number(stats.values, "bytesReceived");
            bitrate(bytes, m_previousBytesReceived, m_samples.inboundBitrates);
            m_previousBytesReceived = bytes;
        } else if (stats.type == QLatin1String("candidate-pair")) {
            // Several pairs may pass. Each adds its round-trip time, but the last one in the
            // report supplies the pair and the candidate ids.
            const bool selected = StatsValues::boolean(stats.values, "nominated").value_or(false) ||
                                  StatsValues::text(stats.values, "state") == QStringLiteral("succeeded");
            if (!selected) {
                continue;
            }
            Json pair = stats.values;
            // The id is not taken from the values but from the entry itself; `buildInterval` reads
            // it back from this copy.
            pair["id"] = utf8(stats.id);
            m_lastPair = std::move(pair);
            if (const auto rtt = StatsValues::number(stats.values, "currentRoundTripTime")) {
                m_samples.roundTripTimes.push_back(*rtt);
            }
            // A missing id becomes the empty text, which sends `candidateStats` to its search by
            // marker.
            m_localCandidateId = StatsValues::text(stats.values, "localCandidateId").value_or(QString());
            m_remoteCandidateId = StatsValues::text(stats.values, "remoteCandidateId").value_or(QString());
        } else if ((stats.type == QLatin1String("local-candidate") || stats.type == QLatin1String("remote-candidate")) &&
                   !stats.id.isEmpty()) {
            Json candidate = stats.values;
            candidate["id"] = utf8(stats.id);
            m_candidates[utf8(stats.id)] = std::move(candidate);
        }
    }
    // Set only after the loop, so that every entry of this report is measured against the previous
    // poll.
    m_previousPollMs = nowMs;

    // The length is checked only when a report arrives. With 5000 ms, an answer after 4990 ms
    // leaves the interval open, and the next answer closes it with the samples of both.
    if (nowMs - m_intervalStart.toMSecsSinceEpoch() >= m_options.intervalMs) {
        const QDateTime end = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC);
        m_intervals.push_back(buildInterval(end));
        // The oldest interval gives way: with a limit of 360, the 361st drops the first, so a long
        // call keeps its end.
        if (static_cast<int>(m_intervals.size()) > m_options.maxIntervals) {
            m_intervals.erase(m_intervals.begin());
        }
        m_intervalStart = end;
        // Only the samples start afresh. The latest counters, the pair and the previous byte
        // counts carry over, so the next interval's first bitrate has a base.
        m_samples = Samples{};
    }
}

// Looks the id up first and otherwise takes the first cached candidate whose key contains the
// marker, so `Rc_` finds `RTCIceRc_7_5000`. Returns null when neither matches, and the caller then
// omits that side.
Json CallReportCollector::candidateStats(const QString& id, const QString& fallbackMarker) const {
    const Json* cached = nullptr;
    if (const auto it = m_candidates.find(utf8(id)); !id.isEmpty() && it != m_candidates.end()) {
        cached = &*it;
    } else {
        for (const auto& [key, value] : m_candidates.items()) {
            if (QString::fromStdString(key).contains(fallbackMarker)) {
                cached = &value;
                break;
            }
        }
    }
    if (!cached) {
        return nullptr;
    }
    Json stats = Json::object();
    putText(stats, "address", *cached);
    if (!stats.contains("address")) {
        putText(stats, "address", *cached, "ip");
    }
    putText(stats, "candidateType", *cached);
    putText(stats, "networkType", *cached);
    putWhole(stats, "port", *cached);
    putWhole(stats, "priority", *cached);
    putText(stats, "relatedAddress", *cached);
    putWhole(stats, "relatedPort", *cached);
    putText(stats, "protocol", *cached);
    return stats;
}

// Counters are copied as last reported, not as differences between intervals; only the averages
// belong to this interval alone. A section is left out until an entry of its kind has been seen,
// and an average without samples is omitted.
Json CallReportCollector::buildInterval(const QDateTime& end) const {
    Json interval;
    interval["intervalStartUtc"] = utf8(reportTimestamp(m_intervalStart));
    interval["intervalEndUtc"] = utf8(reportTimestamp(end));

    Json audio = Json::object();
    if (m_lastOutbound) {
        Json outbound = Json::object();
        putWhole(outbound, "packetsSent", *m_lastOutbound);
        putWhole(outbound, "bytesSent", *m_lastOutbound);
        putNumber(outbound, "audioLevelAvg", StatsValues::average(m_samples.outboundAudioLevels));
        putNumber(outbound, "bitrateAvg", StatsValues::average(m_samples.outboundBitrates));
        audio["outbound"] = std::move(outbound);
    }
    if (m_lastInbound) {
        Json inbound = Json::object();
        for (const char* key : {"packetsReceived", "bytesReceived", "packetsLost", "packetsDiscarded"}) {
            putWhole(inbound, key, *m_lastInbound);
        }
        putNumber(inbound, "jitterBufferDelay", StatsValues::number(*m_lastInbound, "jitterBufferDelay"));
        for (const char* key : {"jitterBufferEmittedCount", "totalSamplesReceived", "concealedSamples",
                                "concealmentEvents"}) {
            putWhole(inbound, key, *m_lastInbound);
        }
        putNumber(inbound, "audioLevelAvg", StatsValues::average(m_samples.inboundAudioLevels));
        putNumber(inbound, "jitterAvg", StatsValues::average(m_samples.jitterMs));
        putNumber(inbound, "bitrateAvg", StatsValues::average(m_samples.inboundBitrates));
        audio["inbound"] = std::move(inbound);
    }
    if (!audio.empty()) {
        interval["audio"] = std::move(audio);
    }

    if (m_lastPair) {
        Json connection = Json::object();
        putNumber(connection, "roundTripTimeAvg", StatsValues::average(m_samples.roundTripTimes));
        for (const char* key : {"packetsSent", "packetsReceived", "bytesSent", "bytesReceived"}) {
            putWhole(connection, key, *m_lastPair);
        }
        interval["connection"] = std::move(connection);

        Json ice = Json::object();
        putText(ice, "id", *m_lastPair);
        if (Json local = candidateStats(m_localCandidateId, QStringLiteral("Lc_")); !local.is_null()) {
            ice["local"] = std::move(local);
        }
        if (Json remote = candidateStats(m_remoteCandidateId, QStringLiteral("Rc_")); !remote.is_null()) {
            ice["remote"] = std::move(remote);
        }
        putBoolean(ice, "nominated", *m_lastPair);
        putWhole(ice, "requestsSent", *m_lastPair);
        putWhole(ice, "responsesReceived", *m_lastPair);
        putText(ice, "state", *m_lastPair);
        putBoolean(ice, "writable", *m_lastPair);
        interval["ice"] = std::move(ice);
    }
    return interval;
}

void CallReportCollector::cacheIceCandidate(const QString& candidate, bool isLocal) {
    QString line = candidate;
    if (line.startsWith(QLatin1String("candidate:"))) {
        line.remove(0, 10);
    } else if (line.startsWith(QLatin1String("a=candidate:"))) {
        line.remove(0, 12);
    }
    // Fields are read by position: foundation, component, protocol, priority, address, port, the
    // word `typ` and the type. A line with fewer than eight is ignored.
    const QStringList parts = line.split(u' ');
    if (parts.size() < 8) {
        return;
    }
    const QString& foundation = parts[0];
    const QString& address = parts[4];
    const auto port = parseWhole(parts[5]);
    Json cached;
    // The id must contain `Lc_` or `Rc_`, the markers `candidateStats` falls back on. Foundation 7
    // at remote port 5000 gives `RTCIceRc_7_5000`; a later candidate with the same side,
    // foundation and port replaces the earlier one.
    const QString id = QStringLiteral("RTCIce") + (isLocal ? QStringLiteral("Lc") : QStringLiteral("Rc")) +
                       QStringLiteral("_") + foundation + QStringLiteral("_") + parts[5];
    cached["id"] = utf8(id);
    cached["address"] = utf8(address);
    cached["ip"] = utf8(address);
    if (port) cached["port"] = *port;
    cached["protocol"] = utf8(parts[2].toLower());
    cached["candidateType"] = utf8(parts[7]);
    if (const auto priority = parseWhole(parts[3])) cached["priority"] = *priority;
    // Reads the optional name and value pairs after the type. The bound `i + 1` keeps a name at
    // the very end, without a value, from reading past the list.
    for (qsizetype i = 8; i + 1 < parts.size(); ++i) {
        if (parts[i] == QLatin1String("raddr")) {
            cached["relatedAddress"] = utf8(parts[i + 1]);
        } else if (parts[i] == QLatin1String("rport")) {
            if (const auto relatedPort = parseWhole(parts[i + 1])) cached["relatedPort"] = *relatedPort;
        }
    }
    cached["foundation"] = utf8(foundation);
    if (const auto component = parseWhole(parts[1])) cached["component"] = *component;
    m_candidates[utf8(id)] = std::move(cached);
}

// Trimming removes the CR left by splitting at LF, so both line endings work. Each candidate is
// filed as remote, so the text has to be the far side's description.
void CallReportCollector::cacheIceCandidatesFromSdp(const QString& sdp) {
    for (const QString& raw : sdp.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1String("a=candidate:"))) {
            cacheIceCandidate(line.mid(2), false);
        }
    }
}

QCoro::Task<> CallReportCollector::postReport(const QString& callReportId, const QString& socketAddress,
                                              CallSummary summary, std::optional<QString> voiceSdkId) {
    if (m_intervals.empty()) {
        GlobalLogger::d(QStringLiteral("No call report for ") + summary.callId + QStringLiteral(": no interval closed"));
        co_return;
    }
    // An empty id counts as none, both in the summary and in the upload.
    if (voiceSdkId && voiceSdkId->isEmpty()) {
        voiceSdkId.reset();
    }
    summary.startTimestamp = reportTimestamp(m_reportStart);
    if (m_stopTime) {
        // Milliseconds from construction to the stop time, as seconds: 90,500 gives 90.5. If
        // `stop` was never called, duration and end time stay as the caller passed them.
        summary.durationSeconds = static_cast<double>(m_reportStart.msecsTo(*m_stopTime)) / 1000.0;
        summary.endTimestamp = reportTimestamp(*m_stopTime);
    }
    summary.sdkVersion = QStringLiteral("4.4.0");
    summary.voiceSdkId = voiceSdkId;
    const Json summaryJson = summary.toJson();
    const Json logs = m_logCollector ? m_logCollector->getLogsJson() : Json::array();

    Json payload;
    payload["summary"] = summaryJson;
    payload["stats"] = Json(m_intervals);
    if (!logs.empty()) {
        payload["logs"] = logs;
    }
    // The counter starts at 0 and moves only when a report is split, so a number appears here only
    // after an earlier report went out in segments.
    if (m_segmentCounter >= 1) {
        payload["segment"] = m_segmentCounter;
    }

    CallReportUpload upload;
    upload.callId = summary.callId;
    upload.callReportId = callReportId;
    upload.socketAddress = socketAddress;
    upload.voiceSdkId = voiceSdkId;
    upload.text = QString::fromStdString(payload.dump());
    // The length counts UTF-16 units, not bytes, the same measure the segmenter uses. The complete
    // text stays in `upload.text` even when the bodies are split.
    if (upload.text.size() > CallReportSegmenter::kMaxBodyLength) {
        for (const Json& segment : CallReportSegmenter::segment(summaryJson, m_intervals, logs, m_segmentCounter)) {
            upload.bodies.push_back(QString::fromStdString(segment.dump()));
        }
    } else {
        upload.bodies.push_back(upload.text);
    }
    std::shared_ptr<CallReportUploader> uploader = m_uploader ? m_uploader : CallReportUploader::standard();
    // Nothing of the collector is used from here on: the delivery may outlive it.
    QCoro::Task<> delivery = CallReportUploader::deliver(std::move(uploader), std::move(upload));
    co_await delivery;
}

}  // namespace zelmo::ringlane
