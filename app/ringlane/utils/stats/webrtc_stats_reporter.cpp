/*
 * Runs a debug report from start to stop. runStart announces the report, waits, sends the
 * configuration and sets up two timers; from then on the event methods and the snapshot timer
 * build JSON that goes through StatsMessage and send to the socket, while the quality timer feeds
 * the handler instead. Work that suspends may resume after a stop or after the reporter's
 * destruction, so it holds a copy of m_alive and checks it before touching a member. A stop is
 * final, because m_stopped is never cleared.
 */
#include "ringlane/utils/stats/webrtc_stats_reporter.h"

#include "ringlane/tx_socket.h"
#include "ringlane/utils/detached_task.h"
#include "ringlane/utils/logging/global_logger.h"
#include "ringlane/utils/stats/call_quality_sampler.h"
#include "ringlane/utils/stats/report_timestamp.h"
#include "ringlane/utils/stats/stat_parsing_helpers.h"
#include "ringlane/utils/stats/stats_message.h"
#include "ringlane/utils/stats/stats_values.h"
#include "ringlane/utils/stats/webrtc_stats_event.h"
#include "ringlane/utils/stats/webrtc_stats_tag.h"

#include <QUuid>

#include <exception>
#include <map>

namespace zelmo::ringlane {
namespace {

constexpr std::chrono::seconds kStartWait{2};
constexpr std::chrono::milliseconds kQualityPeriod{100};
constexpr std::chrono::seconds kStatsPeriod{3};

QString newUuid() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::string utf8(const QString& text) {
    return text.toStdString();
}

// A map with a single entry stands for its value: the state events carry the bare state text.
Json normalized(Json data) {
    // {"iceConnectionState": "connected"} becomes just "connected"; an empty object or one with
    // several entries passes unchanged.
    if (data.is_object() && data.size() == 1) {
        return data.begin().value();
    }
    return data;
}

Json tracksJson(const std::vector<WebRTCStatsReporter::Track>& tracks) {
    Json list = Json::array();
    for (const auto& track : tracks) {
        list.push_back(Json{{"trackId", utf8(track.trackId)}, {"kind", utf8(track.kind)}});
    }
    return list;
}

Json descriptionJson(const RtcSessionDescription& description) {
    return Json{{"type", utf8(description.type)}, {"sdp", utf8(description.sdp)}};
}

// The values of a report with its identity and the snapshot's time set.
Json tagged(const RtcStats& stats, double timestamp) {
    // The raw values are copied first so that the three fields set below win over entries of the
    // same name.
    Json copy = stats.values;
    copy["id"] = utf8(stats.id);
    copy["type"] = utf8(stats.type);
    copy["timestamp"] = timestamp;
    return copy;
}

// Makes up a media-source entry from the outbound report itself, for a snapshot where the source
// it names was not found.
std::optional<Json> builtTrack(const RtcStats& outbound, double timestamp) {
    const Json& values = outbound.values;
    // Also false when the values are not an object, so the value() calls below, which throw on
    // other types, are not reached then.
    if (!values.contains("mediaSourceId")) {
        return std::nullopt;
    }
    Json track;
    track["id"] = values["mediaSourceId"];
    track["timestamp"] = timestamp;
    track["type"] = "media-source";
    track["kind"] = values.value("kind", Json("audio"));
    track["trackIdentifier"] = values.value("trackIdentifier", Json());
    track["audioLevel"] = values.value("audioLevel", Json(0));
    track["echoReturnLoss"] = values.value("echoReturnLoss", Json());
    track["echoReturnLossEnhancement"] = values.value("echoReturnLossEnhancement", Json());
    track["totalAudioEnergy"] = values.value("totalAudioEnergy", Json(0));
    track["totalSamplesDuration"] = values.value("totalSamplesDuration", Json(0));
    return track;
}

}  // namespace

// State shared by the running start and everyone waiting for it. It is held by shared pointer, so
// it can be completed even when the reporter is gone.
struct WebRTCStatsReporter::PendingStart {
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;

    void finish() {
        // Set before anyone is resumed, so a waiter that asks again finds the start done and does
        // not queue itself.
        done = true;
        std::vector<std::coroutine_handle<>> ready;
        // Resuming runs foreign code that could reach this list; the loop therefore walks a
        // separate one.
        ready.swap(waiters);
        for (const auto waiter : ready) {
            waiter.resume();
        }
    }
};

// The report id made here only gives reportId() a value before the start; runStart replaces it, so
// an id read earlier does not match the messages.
WebRTCStatsReporter::WebRTCStatsReporter(TxSocket& socket, StatsPeerConnection& peerConnection, QString connectionId,
                                         QString peerId, bool sendingFlag, QualityHandler qualityHandler, Clock& clock)
    : m_socket(socket),
      m_peerConnection(peerConnection),
      m_connectionId(std::move(connectionId)),
      m_peerId(std::move(peerId)),
      m_sendingFlag(sendingFlag),
      m_qualityHandler(std::move(qualityHandler)),
      m_clock(clock),
      m_reportId(newUuid()) {}

// Tells suspended work to leave the members alone. No stop message is sent from here; that takes a
// call to stopStatsReporting.
WebRTCStatsReporter::~WebRTCStatsReporter() {
    *m_alive = false;
}

// The first call launches runStart and later calls find its PendingStart, which is kept after
// completion, so the sequence runs at most once.
QCoro::Task<> WebRTCStatsReporter::startStatsReporting() {
    std::shared_ptr<PendingStart> pending = m_pendingStart;
    if (!pending && !m_stopped && !m_reporting) {
        pending = std::make_shared<PendingStart>();
        m_pendingStart = pending;
        ++m_generation;
        QCoro::Task<> sequence = runStart(pending, m_generation);
        // Detached, so the start does not depend on the calling coroutine; the caller only waits
        // for its end below.
        runDetached(std::move(sequence), QStringLiteral("Debug report start failed"));
    }
    // Nothing to wait for: either the reporter was stopped before any start, or the start is
    // already complete.
    if (!pending || pending->done) {
        co_return;
    }
    struct Awaiter {
        std::shared_ptr<PendingStart> pending;
        bool await_ready() const noexcept { return pending->done; }
        void await_suspend(std::coroutine_handle<> handle) { pending->waiters.push_back(handle); }
        void await_resume() const noexcept {}
    };
    Awaiter awaiter{pending};
    // No member is used after this point, since the reporter may be gone when the waiter resumes.
    co_await awaiter;
}

// Sends the start message at once and the configuration after the wait, then turns on events and
// timers. The generation is the one current at launch, so a stop during the wait makes it
// outdated.
QCoro::Task<> WebRTCStatsReporter::runStart(std::shared_ptr<PendingStart> pending, quint64 generation) {
    const std::shared_ptr<bool> alive = m_alive;
    if (!m_startReportSent) {
        m_reportId = newUuid();
        m_startReportSent = true;
        send(StatsMessage::start(m_reportId));
    }
    QCoro::Task<> wait = m_clock.sleep(kStartWait);
    co_await wait;
    // m_alive comes first because the other two conditions read members, which is allowed only
    // while the reporter exists.
    if (*alive && !m_stopped && generation == m_generation) {
        Json data;
        data["event"] = "addConnection";
        data["tag"] = "peer";
        data["peerId"] = utf8(m_peerId);
        data["connectionId"] = utf8(m_connectionId);
        data["data"] = Json{{"peerConfiguration", StatParsingHelpers::getPeerConfiguration(m_peerConnection.configuration())},
                            {"options", Json{{"peerId", utf8(m_peerId)}, {"pc", Json::object()}}}};
        data["timestamp"] = utf8(reportTimestamp(m_clock.now()));
        send(StatsMessage::data(m_reportId, std::move(data)));
        // Set after the configuration message has been sent, so no event message can precede it.
        m_observing = true;

        // Each tick launches its own detached task, so a slow statistics answer does not hold back
        // the next tick. The callback uses the reporter directly, which is why the timer is owned
        // by it.
        m_qualityTimer = m_clock.periodic(kQualityPeriod, [this] {
            runDetached(collectCallQualityMetrics(), QStringLiteral("Call quality sample failed"));
        });
        m_reporting = true;
        m_statsTimer = m_clock.periodic(kStatsPeriod, [this] {
            runDetached(sendStatsSnapshot(), QStringLiteral("Error collecting stats"));
        });
    }
    // Outside the condition on purpose: waiters must wake even when the report was stopped or the
    // reporter destroyed during the wait. Only the shared state is touched here.
    pending->finish();
}

// Can be called at any time and more than once. During the start wait it sends the stop message
// right away, and the changed generation and m_stopped keep runStart from sending the
// configuration or creating timers.
void WebRTCStatsReporter::stopStatsReporting() {
    m_stopped = true;
    ++m_generation;
    if (m_startReportSent) {
        // Cleared before sending, so a second stop sends nothing.
        m_startReportSent = false;
        send(StatsMessage::stop(m_reportId));
    }
    m_qualityTimer.reset();
    m_statsTimer.reset();
    m_reporting = false;
    m_observing = false;
}

void WebRTCStatsReporter::send(const Json& message) {
    if (!m_sendingFlag) {
        return;
    }
    // Serialised at once, so the queue holds finished texts in the order of the calls.
    m_queue.push_back(QString::fromStdString(message.dump()));
    while (!m_queue.empty()) {
        const QString text = std::move(m_queue.front());
        // Removed before the socket is called: should that call lead back into send, the nested
        // loop carries on with the next text and does not repeat this one.
        m_queue.pop_front();
        m_socket.send(text);
    }
}

// Wraps an event's payload with the connection's identity and the current time. Single-entry
// payloads lose their key in normalized, so a reader knows from "event" what the bare value means.
void WebRTCStatsReporter::sendEvent(const QString& event, const QString& tag, Json data) {
    Json message;
    message["event"] = utf8(event);
    message["tag"] = utf8(tag);
    message["peerId"] = utf8(m_peerId);
    message["connectionId"] = utf8(m_connectionId);
    message["timestamp"] = utf8(reportTimestamp(m_clock.now()));
    message["data"] = normalized(std::move(data));
    send(StatsMessage::data(m_reportId, std::move(message)));
}

void WebRTCStatsReporter::onIceGatheringStateChange(const QString& state) {
    if (observing()) {
        sendEvent(wireText(WebRTCStatsEvent::onIceGatheringStateChange), wireText(WebRTCStatsTag::connection),
                  Json{{"iceGatheringState", utf8(state)}});
    }
}

void WebRTCStatsReporter::onIceConnectionStateChange(const QString& state) {
    if (observing()) {
        sendEvent(wireText(WebRTCStatsEvent::onIceConnectionStateChange), wireText(WebRTCStatsTag::connection),
                  Json{{"iceConnectionState", utf8(state)}});
    }
}

void WebRTCStatsReporter::onSignalingStateChange(const QString& state) {
    if (observing()) {
        runDetached(sendSignalingState(state), QStringLiteral("Signaling state report failed"));
    }
}

// Reads both descriptions before reporting the state. The state is taken by value because the
// caller's string may be gone once this coroutine has suspended.
QCoro::Task<> WebRTCStatsReporter::sendSignalingState(QString state) {
    const std::shared_ptr<bool> alive = m_alive;
    std::optional<RtcSessionDescription> local;
    std::optional<RtcSessionDescription> remote;
    try {
        QCoro::Task<std::optional<RtcSessionDescription>> reading = m_peerConnection.localDescription();
        local = co_await reading;
    } catch (const std::exception& error) {
        // A failed read is logged and counts as an absent description, so the other one can still
        // be reported.
        GlobalLogger::e(QStringLiteral("Could not read the local description: ") + QString::fromUtf8(error.what()));
    }
    // Checked between the two reads because the next one goes through a member.
    if (!*alive) {
        co_return;
    }
    try {
        QCoro::Task<std::optional<RtcSessionDescription>> reading = m_peerConnection.remoteDescription();
        remote = co_await reading;
    } catch (const std::exception& error) {
        GlobalLogger::e(QStringLiteral("Could not read the remote description: ") + QString::fromUtf8(error.what()));
    }
    // The report may have stopped while the descriptions were read. With neither description there
    // is no event at all; with at least one, the payload has two or more entries and normalized
    // leaves its keys in place.
    if (!*alive || !observing() || (!local && !remote)) {
        co_return;
    }
    Json data;
    data["signalingState"] = utf8(state);
    if (remote) {
        data["remoteDescription"] = descriptionJson(*remote);
    }
    if (local) {
        data["localDescription"] = descriptionJson(*local);
    }
    sendEvent(wireText(WebRTCStatsEvent::onSignalingStateChange), wireText(WebRTCStatsTag::connection),
              std::move(data));
}

void WebRTCStatsReporter::onIceCandidate(const QString& candidate, const QString& sdpMid, int sdpMLineIndex) {
    if (!observing()) {
        return;
    }
    Json data;
    data["candidate"] = utf8(candidate);
    data["sdpMLineIndex"] = sdpMLineIndex;
    data["sdpMid"] = utf8(sdpMid);
    const auto fragment = StatParsingHelpers::parseUsernameFragment(candidate);
    // Written as null when the candidate has no fragment, so the key is present either way.
    data["usernameFragment"] = fragment ? Json(utf8(*fragment)) : Json();
    sendEvent(wireText(WebRTCStatsEvent::onIceCandidate), wireText(WebRTCStatsTag::connection), std::move(data));
}

void WebRTCStatsReporter::onTrack(const QString& streamId, const std::vector<Track>& audioTracks,
                                  const std::vector<Track>& videoTracks) {
    if (observing()) {
        sendEvent(wireText(WebRTCStatsEvent::onTrack), wireText(WebRTCStatsTag::track),
                  Json{{"streamId", utf8(streamId)},
                       {"audioTracks", tracksJson(audioTracks)},
                       {"videoTracks", tracksJson(videoTracks)}});
    }
}

void WebRTCStatsReporter::onNegotiationNeeded() {
    if (observing()) {
        // The empty object is sent as it is, because normalized unwraps only a single entry.
        sendEvent(wireText(WebRTCStatsEvent::onNegotiationNeeded), wireText(WebRTCStatsTag::connection),
                  Json::object());
    }
}

// Takes one statistics report and hands the sample to the handler. It does not go through send,
// and without a handler the connection is not even asked.
QCoro::Task<> WebRTCStatsReporter::collectCallQualityMetrics() {
    if (!m_qualityHandler) {
        co_return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    QCoro::Task<RtcStatsReport> request = m_peerConnection.getStats();
    const RtcStatsReport report = co_await request;
    // A closed connection answers with nothing; after a stop nobody wants the sample.
    if (!*alive || m_stopped || report.empty()) {
        co_return;
    }
    // The sampler may give no metrics for a report; the handler is then not called.
    if (const auto metrics = CallQualitySampler::sample(report)) {
        m_qualityHandler(*metrics);
    }
}

// Turns one statistics report into a "stats" message with two views: "data" groups audio streams
// and the connection, with related entries nested, while statsObject maps report ids to flat
// entries, apart from candidate pairs, which include their candidates. Reports can refer to others
// that come later, so sources are gathered first and early candidate pairs are retried at the end.
QCoro::Task<> WebRTCStatsReporter::sendStatsSnapshot() {
    const std::shared_ptr<bool> alive = m_alive;
    QCoro::Task<RtcStatsReport> request = m_peerConnection.getStats();
    const RtcStatsReport report = co_await request;
    if (!*alive || m_stopped || report.empty()) {
        co_return;
    }
    // One time for all entries, in milliseconds since the epoch: 2025-01-01T12:00:05Z is
    // 1735732805000. It replaces the reports' own times.
    const double timestamp = static_cast<double>(m_clock.now().toMSecsSinceEpoch());

    Json statsObject = Json::object();
    std::map<QString, Json> mediaSources;
    // A pass of its own, so that an outbound stream finds its source wherever that stands in the
    // report.
    for (const RtcStats& stats : report) {
        if (stats.type == QLatin1String("media-source")) {
            Json copy = tagged(stats, timestamp);
            mediaSources[stats.id] = copy;
            statsObject[utf8(stats.id)] = std::move(copy);
        }
    }

    Json inbound = Json::array();
    Json outbound = Json::array();
    std::map<QString, Json> localCandidates;
    std::map<QString, Json> remoteCandidates;
    // Points into report, which stays unchanged until the retry below.
    std::vector<const RtcStats*> waitingPairs;
    Json connection = Json::object();

    // A pair whose two candidates are known becomes the connection.
    const auto resolvePair = [&](const RtcStats& pair) {
        // A missing id reads as empty text, which normally matches no candidate, so the pair stays
        // unresolved.
        const QString localId = StatsValues::text(pair.values, "localCandidateId").value_or(QString());
        const QString remoteId = StatsValues::text(pair.values, "remoteCandidateId").value_or(QString());
        const auto local = localCandidates.find(localId);
        const auto remote = remoteCandidates.find(remoteId);
        if (local == localCandidates.end() || remote == remoteCandidates.end()) {
            return false;
        }
        Json resolved;
        resolved["id"] = utf8(pair.id);
        for (const auto& [key, value] : pair.values.items()) {
            resolved[key] = value;
        }
        // Set after the raw values were copied, so these fields win over entries of the same name.
        resolved["timestamp"] = timestamp;
        resolved["type"] = "candidate-pair";
        resolved["localCandidateId"] = utf8(localId);
        resolved["remoteCandidateId"] = utf8(remoteId);
        resolved["local"] = local->second;
        resolved["remote"] = remote->second;
        statsObject[utf8(pair.id)] = resolved;
        // Each resolved pair gets its own statsObject entry, but connection keeps only the last
        // one resolved.
        connection = std::move(resolved);
        return true;
    };

    for (const RtcStats& stats : report) {
        if (stats.type == QLatin1String("inbound-rtp")) {
            Json entry = stats.values;
            entry["timestamp"] = timestamp;
            // Inbound streams get no source lookup; the key is present with an empty object.
            entry["track"] = Json::object();
            inbound.push_back(std::move(entry));
            statsObject[utf8(stats.id)] = tagged(stats, timestamp);
        } else if (stats.type == QLatin1String("outbound-rtp")) {
            const auto sourceId = StatsValues::text(stats.values, "mediaSourceId");
            const auto source = sourceId ? mediaSources.find(*sourceId) : mediaSources.end();
            Json entry = stats.values;
            entry["timestamp"] = timestamp;
            // Tries the gathered source first, then an entry built from the stream's own values,
            // and last an empty object when the stream names no source.
            entry["track"] = source != mediaSources.end() ? source->second
                                                          : builtTrack(stats, timestamp).value_or(Json::object());
            outbound.push_back(std::move(entry));
            statsObject[utf8(stats.id)] = tagged(stats, timestamp);
        } else if (stats.type == QLatin1String("media-source")) {
            // Already stored by the first pass.
            continue;
        } else if (stats.type == QLatin1String("local-candidate") || stats.type == QLatin1String("remote-candidate")) {
            Json copy = tagged(stats, timestamp);
            auto& candidates = stats.type == QLatin1String("local-candidate") ? localCandidates : remoteCandidates;
            candidates[stats.id] = copy;
            statsObject[utf8(stats.id)] = std::move(copy);
        } else if (stats.type == QLatin1String("candidate-pair")) {
            if (!resolvePair(stats)) {
                // Its candidates may come later in the report, so it is kept for a second try.
                waitingPairs.push_back(&stats);
            }
        } else {
            statsObject[utf8(stats.id)] = tagged(stats, timestamp);
        }
    }
    // By now all candidates are known. A pair that still fails is logged and left out of both
    // views.
    for (const RtcStats* pair : waitingPairs) {
        if (!resolvePair(*pair)) {
            GlobalLogger::w(QStringLiteral("Failed to resolve local or remote candidate for candidate-pair ") + pair->id);
        }
    }

    Json data;
    data["event"] = "stats";
    data["tag"] = "stats";
    data["peerId"] = utf8(m_peerId);
    data["connectionId"] = utf8(m_connectionId);
    data["timestamp"] = utf8(reportTimestamp(m_clock.now()));
    data["data"] = Json{{"audio", Json{{"inbound", std::move(inbound)}, {"outbound", std::move(outbound)}}},
                        {"connection", std::move(connection)}};
    data["statsObject"] = std::move(statsObject);
    send(StatsMessage::data(m_reportId, std::move(data)));
}

}  // namespace zelmo::ringlane
