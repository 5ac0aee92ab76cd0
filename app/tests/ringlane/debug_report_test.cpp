/*
 * Checks the debug report that accompanies a call: the frames it sends through a registered
 * client's socket and the quality samples it hands to the application. Starting sends a start
 * frame, waits 2 s, then announces the connection and begins sampling. From then on media events
 * become frames of their own and statistics are sent as snapshots, until stopping sends the final
 * frame. A scripted source supplies the configuration, statistics and session descriptions, and a
 * test may change it while a reporter is running.
 */
#include "client_fixture.h"
#include "ringlane/utils/stats/webrtc_stats_reporter.h"
#include "scripted_stats_source.h"
#include "testing/await.h"

namespace zelmo::ringlane::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A registered client's socket carrying one media session's debug report to the stand-in.
class DebugReport : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        connect();
        // The socket is ready before a reporter is built, so its frames can go out at once.
        ASSERT_TRUE(waitForReady());
        // Covers both forms of "urls", a single text and a list, and servers with and without
        // credentials.
        connection.config = Json{{"iceServers", Json::array({Json{{"urls", "turn:turn.example:3478"}, {"username", "agent"},
                                                                  {"credential", "turn-secret"}},
                                                             Json{{"urls", Json::array({"stun:a", "stun:b"})}}})}};
        // The order matters: the pair stands before the candidates it names, so it cannot be
        // resolved in a single pass from the front. Of the two outbound streams, just the first
        // names a media source.
        connection.reports = {{
            stats("pair", "candidate-pair", {{"localCandidateId", "L1"}, {"remoteCandidateId", "R1"}, {"state", "succeeded"}}),
            stats("L1", "local-candidate", {{"address", "10.0.0.2"}}),
            stats("R1", "remote-candidate", {{"address", "198.51.100.7"}}),
            stats("out-1", "outbound-rtp", {{"kind", "audio"}, {"mediaSourceId", "src"}}),
            stats("out-2", "outbound-rtp", {{"kind", "audio"}}),
            stats("src", "media-source", {{"kind", "audio"}, {"audioLevel", 0.3}}),
            stats("rin", "remote-inbound-rtp", {{"kind", "audio"}, {"jitter", 0.02}, {"roundTripTime", 0.1}}),
        }};
    }

    std::unique_ptr<WebRTCStatsReporter> reporter(bool sending = true) {
        // The reporter runs on the fixture's clock, so advance() drives its wait and its samples.
        // It keeps using the fixture's connection, so later changes to that object take effect.
        return std::make_unique<WebRTCStatsReporter>(
            client->socket(), connection, QStringLiteral("call-1"), QStringLiteral("peer-1"), sending,
            [this](const CallQualityMetrics& metrics) { samples.push_back(metrics); }, clock);
    }
    std::vector<Json> reportFrames() const {
        std::vector<Json> frames;
        for (const auto& frame : server.received()) {
            // The same socket also carries the login and the gateway request; the report id marks
            // the frames that belong to a report.
            if (frame.json.contains("debug_report_id")) {
                frames.push_back(frame.json);
            }
        }
        return frames;
    }
    bool waitForReportFrames(std::size_t count) {
        return waitFor([&] { return reportFrames().size() >= count; });
    }
    static std::string eventOf(const Json& frame) {
        // Frames without event data give an empty name instead of failing.
        return frame.value("debug_report_data", Json::object()).value("event", std::string());
    }

    ScriptedStatsSource connection;
    std::vector<CallQualityMetrics> samples;
};

TEST_F(DebugReport, StreamsConfigurationEventsSnapshotsAndStop) {
    auto stream = reporter();
    auto starting = stream->startStatsReporting();
    // A second start during the wait joins the first: both complete below, and the total of eight
    // frames leaves no room for a second start frame.
    auto again = stream->startStatsReporting();
    ASSERT_TRUE(waitForReportFrames(1));
    const Json start = reportFrames()[0];
    EXPECT_EQ(start["type"], "debug_report_start");
    EXPECT_EQ(start["debug_report_version"], 1);

    stream->onIceGatheringStateChange(QStringLiteral("gathering"));  // before the 2 s wait: not observed
    advance(seconds(2));
    zelmo::testing::await(std::move(starting));
    zelmo::testing::await(std::move(again));
    EXPECT_TRUE(stream->isReporting());
    stream->onIceGatheringStateChange(QStringLiteral("complete"));
    // The user name fragment is not passed separately; the report takes "Ab3x" from the text after
    // "ufrag".
    stream->onIceCandidate(QStringLiteral("candidate:1 1 udp 9 10.0.0.2 5000 typ host ufrag Ab3x"), QStringLiteral("0"), 0);
    stream->onNegotiationNeeded();
    // Set just before the state change, which reads the descriptions. No remote one exists, so the
    // frame checked below holds the local one alone.
    connection.local = RtcSessionDescription{QStringLiteral("v=0 local"), QStringLiteral("offer")};
    stream->onSignalingStateChange(QStringLiteral("have-local-offer"));
    advance(seconds(3));
    stream->stopStatsReporting();
    // Time after the stop in which a timer still running would add samples or another snapshot.
    advance(seconds(6));
    ASSERT_TRUE(waitForReportFrames(8));
    settle();

    const std::vector<Json> frames = reportFrames();
    // In order: start, addConnection, gathering state, candidate, negotiation needed, signalling
    // state, stats, stop.
    ASSERT_EQ(frames.size(), 8u);
    for (const Json& frame : frames) {
        EXPECT_EQ(frame["debug_report_id"], start["debug_report_id"]);
        EXPECT_EQ(frame["jsonrpc"], "2.0");
    }
    const Json& added = frames[1]["debug_report_data"];
    EXPECT_EQ(added["event"], "addConnection");
    // The report brings the servers into one shape: a single address becomes a list, a missing
    // user name becomes an empty text, and the credential is dropped.
    EXPECT_EQ(added["data"]["peerConfiguration"]["iceServers"],
              Json::parse(R"([{"urls":["turn:turn.example:3478"],"username":"agent"},{"urls":["stun:a","stun:b"],"username":""}])"));
    EXPECT_EQ(added["data"]["options"], (Json{{"peerId", "peer-1"}, {"pc", Json::object()}}));
    for (const Json& frame : frames) {
        // Searches the whole text of each frame, so the credential would be found wherever it was
        // placed.
        EXPECT_EQ(frame.dump().find("turn-secret"), std::string::npos);
    }

    EXPECT_EQ(frames[2]["debug_report_data"]["data"], "complete");
    EXPECT_EQ(frames[2]["debug_report_data"]["tag"], "connection");
    EXPECT_EQ(frames[3]["debug_report_data"]["data"]["usernameFragment"], "Ab3x");
    EXPECT_EQ(eventOf(frames[4]), "onnegotiationneeded");
    EXPECT_EQ(frames[4]["debug_report_data"]["data"], Json::object());
    EXPECT_EQ(frames[5]["debug_report_data"]["data"],
              (Json{{"signalingState", "have-local-offer"},
                    {"localDescription", Json{{"type", "offer"}, {"sdp", "v=0 local"}}}}));

    const Json& snapshot = frames[6]["debug_report_data"];
    ASSERT_EQ(eventOf(frames[6]), "stats");
    // The pair came before its candidates and was resolved afterwards.
    EXPECT_EQ(snapshot["data"]["connection"]["local"]["address"], "10.0.0.2");
    EXPECT_EQ(snapshot["data"]["connection"]["remote"]["address"], "198.51.100.7");
    EXPECT_EQ(snapshot["statsObject"]["pair"]["type"], "candidate-pair");
    const Json& outbound = snapshot["data"]["audio"]["outbound"];
    // The level belongs to the media source and reaches the stream through its "mediaSourceId";
    // the second stream has no such link, so its track stays an empty object.
    EXPECT_EQ(outbound[0]["track"]["audioLevel"], 0.3);
    EXPECT_EQ(outbound[0]["track"]["id"], "src");
    EXPECT_EQ(outbound[1]["track"], Json::object());

    // 100 ms samples for the 3 s between the wait and the stop, none after it.
    EXPECT_EQ(samples.size(), 30u);
    // Follows from the scripted jitter of 0.02 and round trip time of 0.1.
    EXPECT_EQ(samples.front().quality, CallQuality::excellent);
}

TEST_F(DebugReport, StopDuringTheWaitLeavesOnlyStartAndStop) {
    auto stream = reporter();
    stream->stopStatsReporting();  // before any start: nothing at all
    // A reporter that has been stopped cannot be started afterwards: this start sends no frame
    // even once the 2 s are over.
    auto never = stream->startStatsReporting();
    advance(seconds(3));
    EXPECT_TRUE(reportFrames().empty());

    auto second = reporter();
    auto starting = second->startStatsReporting();
    // Halfway through the 2 s wait, so the start frame is out but the connection has not been
    // announced.
    advance(seconds(1));
    second->stopStatsReporting();
    advance(seconds(5));
    ASSERT_TRUE(waitForReportFrames(2));
    settle();
    const std::vector<Json> frames = reportFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]["type"], "debug_report_start");
    // The stop frame follows the start directly, and the 5 s after it bring neither addConnection
    // nor samples.
    EXPECT_EQ(frames[1]["type"], "debug_report_stop");
    EXPECT_EQ(frames[1]["debug_report_id"], frames[0]["debug_report_id"]);
    EXPECT_TRUE(samples.empty());
}

TEST_F(DebugReport, SendingOffStillSamplesAndUnreadableDescriptionsSendNothing) {
    auto silent = reporter(false);
    auto starting = silent->startStatsReporting();
    advance(seconds(2));
    advance(milliseconds(500));
    silent->stopStatsReporting();
    // Sampling begins after the 2 s wait, so the remaining 500 ms give five samples of 100 ms.
    // Turning sending off affects the frames, not the samples.
    EXPECT_EQ(samples.size(), 5u);

    auto stream = reporter();
    auto streaming = stream->startStatsReporting();
    advance(seconds(2));
    // While the descriptions cannot be read, the state change is dropped instead of being sent
    // without them.
    connection.descriptionsFail = true;
    stream->onSignalingStateChange(QStringLiteral("stable"));
    connection.descriptionsFail = false;
    stream->onSignalingStateChange(QStringLiteral("stable"));  // neither description exists
    stream->stopStatsReporting();
    ASSERT_TRUE(waitForReportFrames(3));
    settle();
    const std::vector<Json> frames = reportFrames();
    ASSERT_EQ(frames.size(), 3u);  // start, addConnection, stop: nothing of the silent one
    EXPECT_EQ(eventOf(frames[1]), "addConnection");
}

}  // namespace
}  // namespace zelmo::ringlane::testing
