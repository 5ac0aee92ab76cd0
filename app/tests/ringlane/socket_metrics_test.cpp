/*
 * Checks how the health of the socket is judged: from the time between pings, from which texts
 * count as a ping, and from how a close is classified. Time comes from a manual clock that must be
 * advanced before each ping, since the gap is read when the ping is handled. Results are taken
 * either by direct calculation or through the update callback.
 */
#include "base/manual_clock.h"
#include "ringlane/tx_socket_ping_metrics_mixin.h"
#include "ringlane/utils/web_socket_utils.h"

#include <gtest/gtest.h>

namespace zelmo::ringlane {
namespace {

using std::chrono::milliseconds;

// Drives the ping bookkeeping on a manual clock, without a connection.
class PingProbe : public TxSocketPingMetricsMixin {
public:
    // Tracking starts here, so the first gap runs from construction to the first ping; this is why
    // one ping is enough for an average.
    explicit PingProbe(Clock& clock) : TxSocketPingMetricsMixin(clock) { initializePingTracking(); }
    void ping() { handlePingReceived(); }
};

struct QualityCase {
    std::vector<qint64> gaps;
    std::optional<qint64> average;
    std::optional<qint64> jitter;
    SocketConnectionQuality quality;
};

TEST(SocketPingMetrics, DerivesAverageJitterAndQualityFromGaps) {
    // Gaps of 29950 and 30050 average 30000 and each lies 50 away, giving a jitter of 50. For
    // 30000 and 30800 the average is 30400 and the jitter 400. A single gap has no jitter but
    // still gets a quality, and without pings the quality stays at calculating.
    const std::vector<QualityCase> cases{
        {{29950, 30050}, 30000, 50, SocketConnectionQuality::excellent},
        {{30250}, 30250, std::nullopt, SocketConnectionQuality::fair},
        {{30000, 30800}, 30400, 400, SocketConnectionQuality::poor},
        {{}, std::nullopt, std::nullopt, SocketConnectionQuality::calculating},
    };
    for (const QualityCase& c : cases) {
        ManualClock clock;
        PingProbe probe(clock);
        for (qint64 gap : c.gaps) {
            clock.advance(milliseconds(gap));
            probe.ping();
        }
        const SocketConnectionMetrics metrics = probe.calculateConnectionMetrics();
        EXPECT_EQ(metrics.averageIntervalMs, c.average);
        EXPECT_EQ(metrics.jitterMs, c.jitter);
        EXPECT_EQ(metrics.quality, c.quality);
    }
}

TEST(SocketPingMetrics, KeepsThirtyPingsAndCountsOneMissedPingPerSilence) {
    ManualClock clock;
    PingProbe probe(clock);
    std::optional<SocketConnectionMetrics> last;
    probe.onMetricsUpdate = [&](const SocketConnectionMetrics& metrics) { last = metrics; };
    clock.advance(milliseconds(1000));
    probe.ping();
    // Together with the ping above this makes 31, one more than is kept.
    for (int i = 0; i < 30; ++i) {
        clock.advance(milliseconds(30000));
        probe.ping();
    }
    ASSERT_TRUE(last);
    EXPECT_EQ(last->totalPings, 30);
    EXPECT_EQ(last->minIntervalMs, 30000);  // the first 1000 ms gap has been dropped

    // The silence is longer than two usual 30-second gaps but counts as one missed ping. No ping
    // is sent, so the metrics are asked for directly.
    clock.advance(milliseconds(61000));
    EXPECT_EQ(probe.calculateConnectionMetrics().missedPings, 1);
}

TEST(SocketPingMetrics, AnyTextWithPingOrPongCounts) {
    EXPECT_TRUE(TxSocketPingMetricsMixin::isPingMessage(QStringLiteral(R"({"method":"telnyx_rtc.ping"})")));
    EXPECT_TRUE(TxSocketPingMetricsMixin::isPingMessage(QStringLiteral("pong")));
    EXPECT_FALSE(TxSocketPingMetricsMixin::isPingMessage(QStringLiteral(R"({"method":"telnyx_rtc.invite"})")));
}

TEST(WebSocketUtils, ClassifiesCloses) {
    struct Case {
        int code;
        const char* reason;
        bool clean;
    };
    // Code and reason both matter: 1000 is clean with an empty reason but not with an exception
    // text, and 1001 fails because of "Connection refused". The missing-status code 1005 counts as
    // clean, while 1006, 4000 and 500 do not.
    const std::vector<Case> cases{
        {1000, "", true},  {1000, "SocketException: reset", false}, {1006, "", false}, {500, "", false},
        {4000, "", false}, {1005, "", true}, {1001, "Connection refused", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WebSocketUtils::isCleanClose(c.code, QString::fromLatin1(c.reason)), c.clean) << c.code << c.reason;
    }
}

}  // namespace
}  // namespace zelmo::ringlane
