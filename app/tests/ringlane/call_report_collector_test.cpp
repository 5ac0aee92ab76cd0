/*
 * Checks how stats polls are gathered into five-second intervals, how ICE candidate lines are
 * cached, and how the call's log is filtered and bounded. A scripted source supplies the reports
 * and a manual clock the time, so the tests decide exactly when a poll happens and what it sees.
 * Each poll adds to the open interval, and the interval closes once it has lasted five seconds.
 * Stopping the collector takes one more poll, which can close an interval too.
 */
#include "base/manual_clock.h"
#include "ringlane/utils/logging/call_report_log_collector.h"
#include "ringlane/utils/stats/call_report_collector.h"
#include "scripted_stats_source.h"
#include "testing/await.h"

#include <gtest/gtest.h>

#include <deque>

namespace zelmo::ringlane {
namespace {

using std::chrono::milliseconds;
using testing::ScriptedStatsSource;
using testing::stats;

// The odd values each have a purpose: 12.9 packets must come out as the whole number 12, and the
// first pair, with its round trip of 9 seconds, must lose to the nominated one. The remote
// candidate id has no entry in the report, which forces the lookup in the cached candidates.
RtcStatsReport audioReport(double bytesSent, double bytesReceived, double level) {
    return {
        stats("out", "outbound-rtp", {{"kind", "audio"}, {"bytesSent", bytesSent}, {"packetsSent", 12.9}, {"audioLevel", level}}),
        stats("in", "inbound-rtp",
              {{"kind", "audio"}, {"bytesReceived", bytesReceived}, {"jitter", 0.012}, {"packetsLost", 2}}),
        stats("pair-other", "candidate-pair", {{"state", "in-progress"}, {"currentRoundTripTime", 9.0}}),
        stats("pair", "candidate-pair",
              {{"nominated", true}, {"localCandidateId", "L1"}, {"remoteCandidateId", "R-unknown"},
               {"currentRoundTripTime", 0.04}, {"bytesSent", 5000}, {"state", "succeeded"}}),
        stats("L1", "local-candidate", {{"ip", "10.0.0.2"}, {"port", 5000}, {"candidateType", "host"}}),
    };
}

class CallReportCollectorTest : public ::testing::Test {
protected:
    ManualClock clock;
    ScriptedStatsSource source;
    std::shared_ptr<CallReportLogCollector> log = std::make_shared<CallReportLogCollector>(1000, QStringLiteral("debug"), clock);
    CallReportCollector collector{log, {}, clock};
};

TEST_F(CallReportCollectorTest, IntervalsCloseEveryFiveSecondsWithAveragesAndLastCounters) {
    source.reports = {audioReport(1000, 2000, 0.2), audioReport(6000, 4000, 0.4)};
    // False marks the candidate as a remote one. It is cached before the first poll because the
    // selected pair can find its remote side only there.
    collector.cacheIceCandidate(QStringLiteral("candidate:7 1 UDP 99 198.51.100.9 40000 typ srflx raddr 10.0.0.9 rport 9"), false);
    collector.start(source);

    clock.advance(milliseconds(5000));
    ASSERT_EQ(collector.intervals().size(), 1u);
    clock.advance(milliseconds(5000));
    ASSERT_EQ(collector.intervals().size(), 2u);

    const Json& first = collector.intervals()[0];
    EXPECT_EQ(first["intervalStartUtc"], "2025-01-01T12:00:00.000Z");
    EXPECT_EQ(first["intervalEndUtc"], "2025-01-01T12:00:05.000Z");
    EXPECT_FALSE(first["audio"]["outbound"].contains("bitrateAvg"));  // no earlier poll to compare with

    const Json& second = collector.intervals()[1];
    // The bitrate comes from the difference between two polls: (6000 - 1000) bytes * 8 / 5 s =
    // 8000 bit/s, and inbound (4000 - 2000) * 8 / 5 = 3200. The level is 0.4 and not 0.3 because
    // averages start afresh with each interval.
    EXPECT_EQ(second["audio"]["outbound"],
              (Json{{"packetsSent", 12}, {"bytesSent", 6000}, {"audioLevelAvg", 0.4}, {"bitrateAvg", 8000.0}}));
    EXPECT_EQ(second["audio"]["inbound"]["bytesReceived"], 4000);
    EXPECT_EQ(second["audio"]["inbound"]["packetsLost"], 2);
    EXPECT_FALSE(second["audio"]["inbound"].contains("packetsReceived"));
    // Jitter is reported in milliseconds, 0.012 s * 1000, whereas the round trip below stays in
    // seconds.
    EXPECT_EQ(second["audio"]["inbound"]["jitterAvg"], 12.0);
    EXPECT_EQ(second["audio"]["inbound"]["bitrateAvg"], 3200.0);
    EXPECT_EQ(second["connection"], (Json{{"roundTripTimeAvg", 0.04}, {"bytesSent", 5000}}));
    EXPECT_EQ(second["ice"]["id"], "pair");
    // The local candidate by its id, its address read from "ip"; the remote one by the "Rc_" fallback.
    EXPECT_EQ(second["ice"]["local"], (Json{{"address", "10.0.0.2"}, {"candidateType", "host"}, {"port", 5000}}));
    EXPECT_EQ(second["ice"]["remote"],
              (Json{{"address", "198.51.100.9"}, {"candidateType", "srflx"}, {"port", 40000}, {"priority", 99},
                    {"relatedAddress", "10.0.0.9"}, {"relatedPort", 9}, {"protocol", "udp"}}));
    EXPECT_EQ(second["ice"]["nominated"], true);
    EXPECT_EQ(second["ice"]["state"], "succeeded");
}

TEST_F(CallReportCollectorTest, ShortStretchesKeepAccumulatingAndTheOldestIntervalsGo) {
    source.reports = {audioReport(0, 0, 0.1), audioReport(0, 0, 0.3), audioReport(0, 0, 0.5)};
    collector.start(source);
    // The time is set to 1 ms short of a full interval, so the poll made by stop() is added to the
    // open interval but cannot close it.
    clock.setNow(clock.now().addMSecs(4999));
    zelmo::testing::await(collector.stop());  // a poll 4,999 ms in closes nothing
    EXPECT_TRUE(collector.intervals().empty());
    clock.setNow(clock.now().addMSecs(1));
    zelmo::testing::await(collector.stop());  // stopping again polls again
    ASSERT_EQ(collector.intervals().size(), 1u);
    // The mean of the two polls so far, (0.1 + 0.3) / 2, which shows that the sample taken before
    // the interval was long enough has not been lost.
    EXPECT_EQ(collector.intervals()[0]["audio"]["outbound"]["audioLevelAvg"], 0.2);

    ManualClock longClock;
    ScriptedStatsSource steady;
    steady.reports = {audioReport(0, 0, 0.1)};
    CallReportCollector longCall(nullptr, {}, longClock);
    longCall.start(steady);
    // One interval more than the 360 that are kept, which is half an hour of call. The one that
    // began at 12:00:00 is dropped, so the list now starts at 12:00:05.
    for (int i = 0; i < 361; ++i) {
        longClock.advance(milliseconds(5000));
    }
    ASSERT_EQ(longCall.intervals().size(), 360u);
    EXPECT_EQ(longCall.intervals().front()["intervalStartUtc"], "2025-01-01T12:00:05.000Z");
}

TEST_F(CallReportCollectorTest, ClosedConnectionPollsChangeNothing) {
    source.reports = {RtcStatsReport{}};  // what a closed connection answers
    collector.start(source);
    clock.advance(milliseconds(15000));
    zelmo::testing::await(collector.stop());
    // Three timed polls in 15 seconds and one more from stop(). Polling goes on although the
    // reports are empty, but such polls close no interval however much time passes.
    EXPECT_EQ(source.requests, 4);
    EXPECT_TRUE(collector.intervals().empty());
}

TEST_F(CallReportCollectorTest, CandidateLinesAreParsedOrSkipped) {
    // The "a=" prefix is optional, the protocol is stored in lower case and the trailing tcptype
    // is not kept. The cache key is made of the side, the foundation and the port: Lc for local,
    // then 1 and 9.
    collector.cacheIceCandidate(QStringLiteral("a=candidate:1 1 TCP 5 192.0.2.1 9 typ host tcptype active"), true);
    collector.cacheIceCandidate(QStringLiteral("candidate:2 1 udp 5 192.0.2.1 9 typ"), true);  // 7 parts
    // Lines are trimmed before they are matched. The end-of-candidates line and the m= line that
    // merely mentions a candidate must add nothing, so the cache ends up with two entries.
    collector.cacheIceCandidatesFromSdp(QStringLiteral("v=0\r\n  a=candidate:3 1 udp 7 203.0.113.5 3478 typ relay raddr "
                                                       "0.0.0.0 rport 0\r\na=end-of-candidates\r\nm=audio candidate:4\r\n"));
    const Json& cache = collector.cachedCandidates();
    ASSERT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache["RTCIceLc_1_9"],
              (Json{{"id", "RTCIceLc_1_9"}, {"address", "192.0.2.1"}, {"ip", "192.0.2.1"}, {"port", 9}, {"protocol", "tcp"},
                    {"candidateType", "host"}, {"priority", 5}, {"foundation", "1"}, {"component", 1}}));
    EXPECT_EQ(cache["RTCIceRc_3_3478"]["relatedAddress"], "0.0.0.0");
    // A related port of 0 is a value and is kept, not treated as absent.
    EXPECT_EQ(cache["RTCIceRc_3_3478"]["relatedPort"], 0);
}

TEST(CallReportLogCollectorTest, LevelsAndTheBound) {
    ManualClock clock;
    CallReportLogCollector log(3, QStringLiteral("info"), clock);
    log.addLog(QStringLiteral("debug"), QStringLiteral("dropped"));
    log.addLog(QStringLiteral("verbose"), QStringLiteral("counts as debug: dropped"));
    log.logCallStarted(QStringLiteral("c1"), QStringLiteral("+1555"), QStringLiteral("+1666"), QStringLiteral("outbound"));
    log.logIceConnectionStateChanged(QStringLiteral("c1"), QStringLiteral("checking"));  // debug: dropped
    log.addLog(QStringLiteral("warning"), QStringLiteral("w"));
    // Gaps in a timing line are filled in: a missing level becomes info, a missing message becomes
    // empty text and the time is taken from the clock. With these two there have been four
    // accepted entries for three places.
    log.addTimingLines({Json{{"message", "timing"}}, Json{{"level", "error"}}});
    const Json entries = log.getLogsJson();
    ASSERT_EQ(entries.size(), 3u);  // the call start was the oldest and went
    EXPECT_EQ(entries[0]["message"], "w");
    EXPECT_EQ(entries[1], (Json{{"timestamp", "2025-01-01T12:00:00.000Z"}, {"level", "info"}, {"message", "timing"}}));
    EXPECT_EQ(entries[2]["level"], "error");
    EXPECT_EQ(entries[2]["message"], "");

    CallReportLogCollector everything(1000, QStringLiteral("debug"), clock);
    everything.addLog(QStringLiteral("verbose"), QStringLiteral("kept"));
    everything.logCallEnded(QStringLiteral("c1"), QStringLiteral("done"));
    EXPECT_EQ(everything.getLogsJson()[1]["context"], (Json{{"eventType", "callEnded"}, {"callId", "c1"}, {"reason", "done"}}));
    EXPECT_EQ(everything.size(), 2u);
}

}  // namespace
}  // namespace zelmo::ringlane
