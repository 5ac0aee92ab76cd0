/*
 * Checks how call and registration milestones become metrics and printed timings, on a clock that
 * moves when the test moves it. The first tests share a fixture whose tracker reports finished
 * metrics through a callback into a list. They set the time, mark a milestone, complete the
 * tracking and then read the list and the returned log lines. The last test covers a separate
 * benchmark that keeps static state, so it installs its own clock and log output and puts both
 * back at the end.
 */
#include "base/manual_clock.h"
#include "ringlane/utils/logging/default_logger.h"
#include "ringlane/utils/logging/global_logger.h"
#include "ringlane/utils/stats/call_timing_benchmark.h"
#include "ringlane/utils/stats/latency_tracker.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace zelmo::ringlane {
namespace {

using std::chrono::milliseconds;

// The clock is declared before the start time and the tracker because both are initialised from
// it, and members are initialised in declaration order.
class LatencyTrackerTest : public ::testing::Test {
protected:
    void SetUp() override {
        tracker.onMetrics = [this](const LatencyMetrics& metrics) { emitted.push_back(metrics); };
    }
    // Sets the time as an offset from the fixture's start instead of advancing it, so a test can
    // also step backwards: at(120) followed by at(100) leaves the clock 100 ms after the start.
    void at(qint64 ms) { clock.setNow(start.addMSecs(ms)); }
    static QStringList messages(const std::vector<Json>& lines) {
        QStringList texts;
        for (const Json& line : lines) {
            texts << QString::fromStdString(line["message"].get<std::string>());
        }
        return texts;
    }

    ManualClock clock;
    QDateTime start = clock.now();
    LatencyTracker tracker{clock};
    std::vector<LatencyMetrics> emitted;
};

TEST_F(LatencyTrackerTest, BreakdownListsLabelledStepsByTimeWithDeltas) {
    tracker.startCallTracking(QStringLiteral("c1"), true);
    at(120);
    tracker.markCallMilestone(QStringLiteral("c1"), QStringLiteral("invite_sent"));
    at(100);  // recorded later, but earlier in time: the steps are sorted by time
    tracker.markCallMilestone(QStringLiteral("c1"), QStringLiteral("local_sdp_set"));
    tracker.markCallMilestone(QStringLiteral("c1"), QStringLiteral("local_sdp_created"));  // same millisecond
    tracker.markCallMilestone(QStringLiteral("c1"), QStringLiteral("ice_completed"));      // no label
    tracker.markCallMilestone(QStringLiteral("c1"), QStringLiteral("answer_sent"));        // inbound only
    // Completion supplies the last row itself: no mark was made at 1234, yet the table ends with
    // an active call at that time.
    at(1234);
    const std::vector<Json> lines = tracker.completeCallTracking(QStringLiteral("c1"));

    const QString p = QStringLiteral("[CallTimings][outbound][trickle] ");
    const QString rule = p + QString(74, u'-');
    // Deltas run between printed rows: 100 - 0 = 100, 100 - 100 = 0, 120 - 100 = 20 and 1234 - 120
    // = 1114. The two steps that share 100 ms come out with the created step first, although it
    // was marked second.
    const QStringList expected{
        p + QStringLiteral("Call establishment timing breakdown:"),
        p + QStringLiteral("Step").leftJustified(40) + QStringLiteral("     Delta    From Start"),
        rule,
        p + QStringLiteral("Call Start").leftJustified(40) + QStringLiteral("         -        0.00ms"),
        p + QStringLiteral("Local SDP created").leftJustified(40) + QStringLiteral("  100.00ms        100.00ms"),
        p + QStringLiteral("Local SDP set").leftJustified(40) + QStringLiteral("    0.00ms        100.00ms"),
        p + QStringLiteral("INVITE sent").leftJustified(40) + QStringLiteral("   20.00ms        120.00ms"),
        p + QStringLiteral("Call is active").leftJustified(40) + QStringLiteral(" 1114.00ms        1234.00ms"),
        rule,
    };
    EXPECT_EQ(messages(lines), expected);
    // The lines carry the time of completion, 1.234 s after the clock's start, and not the times
    // of the steps they describe.
    for (const Json& line : lines) {
        EXPECT_EQ(line["level"], "info");
        EXPECT_EQ(line["timestamp"], "2025-01-01T12:00:01.234Z");
    }

    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].callSetupLatency, 1234.0);
    // A milestone without a label is left out of the table but still kept in the metrics.
    EXPECT_EQ(emitted[0].milestones.at(QStringLiteral("ice_completed")), 100);
    // Without the first candidate or any RTP milestone these stay absent.
    EXPECT_FALSE(emitted[0].iceGatheringLatency);
    EXPECT_FALSE(emitted[0].mediaEstablishment);
    EXPECT_FALSE(emitted[0].timeToFirstRtp);
    EXPECT_FALSE(tracker.isTrackingCall(QStringLiteral("c1")));
}

TEST_F(LatencyTrackerTest, DerivedLatenciesFollowTheDirection) {
    tracker.startCallTracking(QStringLiteral("out"), true);
    tracker.startCallTracking(QStringLiteral("in"), false, false);
    // Both calls get the same marks at the same times, so differences between their results come
    // from the direction alone.
    const std::pair<const char*, qint64> marks[] = {
        {"invite_sent", 50}, {"first_ice_candidate", 60}, {"remote_sdp_received", 300}, {"answer_sent", 400},
        {"ice_connected", 500}, {"media_active", 700},
    };
    for (const auto& [name, ms] : marks) {
        at(ms);
        tracker.markCallMilestone(QStringLiteral("out"), QString::fromLatin1(name));
        tracker.markCallMilestone(QStringLiteral("in"), QString::fromLatin1(name));
    }
    // The inbound call is completed first, which is why its metrics are at index 0 below. The
    // third start argument, false here, turns the trickle tag into standard.
    EXPECT_TRUE(messages(tracker.completeCallTracking(QStringLiteral("in")))
                    .first()
                    .startsWith(QStringLiteral("[CallTimings][inbound][standard] ")));
    tracker.completeCallTracking(QStringLiteral("out"));
    ASSERT_EQ(emitted.size(), 2u);
    const LatencyMetrics& inbound = emitted[0];
    const LatencyMetrics& outbound = emitted[1];
    // 300 - 50 = 250.
    EXPECT_EQ(outbound.signalingLatency, 250.0);  // remote SDP after the invite
    EXPECT_EQ(inbound.signalingLatency, 400.0);   // answer after the tracking start
    // 500 - 60 = 440, counted from the first candidate.
    EXPECT_EQ(outbound.iceGatheringLatency, 440.0);  // no gathering end: ICE connected instead
    // 700 - 500 = 200, from ICE connected to active media.
    EXPECT_EQ(outbound.mediaEstablishment, 200.0);
}

TEST_F(LatencyTrackerTest, UntrackedCallsAndRepeatedMarks) {
    // Marking an unknown call must not start tracking it; the empty results below would otherwise
    // be filled.
    tracker.markCallMilestone(QStringLiteral("ghost"), QStringLiteral("invite_sent"));
    EXPECT_FALSE(tracker.getCurrentCallMetrics(QStringLiteral("ghost")));
    EXPECT_TRUE(tracker.completeCallTracking(QStringLiteral("ghost")).empty());
    EXPECT_TRUE(emitted.empty());

    tracker.startCallTracking(QStringLiteral("c1"), true);
    at(10);
    tracker.markCallMilestone(QStringLiteral("c1"), QStringLiteral("invite_sent"));
    at(30);
    tracker.markCallMilestone(QStringLiteral("c1"), QStringLiteral("invite_sent"));
    // The later mark replaces the earlier one, so 30 is kept and not 10.
    EXPECT_EQ(tracker.getCurrentCallMetrics(QStringLiteral("c1"))->milestones.at(QStringLiteral("invite_sent")), 30);

    // Starting again (an accepted invite) forgets what the call had.
    tracker.markInviteReceived(QStringLiteral("c1"));
    at(50);
    tracker.startCallTracking(QStringLiteral("c1"), false);
    const auto metrics = tracker.getCurrentCallMetrics(QStringLiteral("c1"));
    // The whole map is compared, so a leftover invite mark would fail the test. The initial
    // milestone reads 0 although the clock stands at 50, since times count from the new start.
    EXPECT_EQ(metrics->milestones, (std::map<QString, qint64>{{QStringLiteral("call_initiated"), 0}}));

    // Cancelling discards the call without reporting, so the completion that follows finds nothing
    // to print or emit.
    tracker.cancelCallTracking(QStringLiteral("c1"));
    EXPECT_TRUE(tracker.completeCallTracking(QStringLiteral("c1")).empty());
    EXPECT_TRUE(emitted.empty());
}

TEST_F(LatencyTrackerTest, OnlyTheFirstServerReflexiveOrRelayCandidateCounts) {
    tracker.startCallTracking(QStringLiteral("c1"), true);
    // Dereferences the metrics unchecked, so it may be called only while c1 is tracked. An absent
    // milestone becomes an empty optional.
    const auto first = [&] {
        const auto metrics = tracker.getCurrentCallMetrics(QStringLiteral("c1"));
        const auto it = metrics->milestones.find(QStringLiteral("first_srflx_relay_candidate"));
        return it == metrics->milestones.end() ? std::optional<qint64>() : it->second;
    };
    at(5);
    // A host candidate must not use up the single slot, or the relay candidate at 7 would be
    // ignored.
    tracker.markFirstSrflxRelayCandidate(QStringLiteral("c1"), QStringLiteral("host"));
    EXPECT_FALSE(first());
    at(7);
    tracker.markFirstSrflxRelayCandidate(QStringLiteral("c1"), QStringLiteral("relay"));
    at(9);
    tracker.markFirstSrflxRelayCandidate(QStringLiteral("c1"), QStringLiteral("srflx"));
    // The srflx candidate at 9 does not displace the relay one: the two types share one milestone
    // and the earliest mark stays, unlike ordinary milestones, where the last mark wins.
    EXPECT_EQ(first(), 7);
}

TEST_F(LatencyTrackerTest, RegistrationCompletesOnceWithItsMilestones) {
    tracker.completeRegistrationTracking();  // not started
    EXPECT_TRUE(emitted.empty());
    tracker.startRegistrationTracking();
    at(40);
    tracker.markRegistrationMilestone(QStringLiteral("socket_connected"));
    at(90);
    tracker.completeRegistrationTracking();
    // The first completion ended the tracking, so this one must not emit a second set of metrics.
    tracker.completeRegistrationTracking();
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].registrationLatency, 90.0);
    EXPECT_FALSE(emitted[0].callId);
    // This milestone is added by the completion itself, at the same 90 ms as the latency.
    EXPECT_EQ(emitted[0].milestones.at(QStringLiteral("client_ready")), 90);
    EXPECT_TRUE(emitted[0].toString().contains(QStringLiteral("REGISTRATION LATENCY METRICS")));
    // A mark that arrives after completion must not bring the registration back to life.
    tracker.markRegistrationMilestone(QStringLiteral("late"));
    EXPECT_FALSE(tracker.isTrackingRegistration());
}

TEST(CallTimingBenchmarkTest, OneTablePerRunAndNoMarksOutsideIt) {
    ManualClock clock;
    CallTimingBenchmark::setClock(clock);
    QStringList written;
    // Collects the output in a local list captured by reference, so the callback has to be
    // replaced before the list goes out of scope.
    DefaultLogger::setOutput([&](LogLevel, const QString& line) { written << line; });
    GlobalLogger::setLogger(std::make_shared<DefaultLogger>(LogLevel::info));

    // No run is open yet. If this mark were kept, it would push the candidate out of row 4 below.
    CallTimingBenchmark::mark(QStringLiteral("before"));
    CallTimingBenchmark::start(true);
    clock.advance(milliseconds(15));
    CallTimingBenchmark::markFirstCandidate();
    clock.advance(milliseconds(10));
    // Repeated at 25 ms to show that the first value stands: the table must still say 15 ms.
    CallTimingBenchmark::markFirstCandidate();
    CallTimingBenchmark::mark(QStringLiteral("ice_state_connected"));
    CallTimingBenchmark::end();
    // The run is already closed, so a second table must not be written.
    CallTimingBenchmark::end();
    CallTimingBenchmark::mark(QStringLiteral("after"));

    ASSERT_EQ(written.size(), 1);
    const QStringList table = written[0].split(u'\n');
    EXPECT_EQ(table.value(2), QString(QChar(0x2551)) + QStringLiteral("       OUTBOUND CALL CONNECTION BENCHMARK RESULTS       ") + QChar(0x2551));
    EXPECT_EQ(table.value(4), QString(QChar(0x2551)) + QStringLiteral("  ") + QStringLiteral("first_ice_candidate").leftJustified(35) +
                                  QStringLiteral("     15ms            ") + QChar(0x2551));
    // Both figures come from the clock: 15 + 10 = 25 ms since the start, and 25 - 15 = 10 ms since
    // the previous row.
    EXPECT_EQ(table.value(5), QString(QChar(0x2551)) + QStringLiteral("  ") + QStringLiteral("ice_state_connected").leftJustified(35) +
                                  QStringLiteral("     25ms    (+10ms) ") + QChar(0x2551));
    EXPECT_EQ(table.value(7), QString(QChar(0x2551)) + QStringLiteral("  TOTAL CONNECTION TIME:                  25ms            ") +
                                  QChar(0x2551));
    // The box's rows line up (the title row has its own fixed text).
    for (const int row : {1, 3, 4, 5, 6, 7, 8}) {
        // A mark row is 1 + 2 + 35 + 21 + 1 = 60 characters, borders included. A missing row reads
        // as an empty string, so it fails here with its number instead of crashing.
        EXPECT_EQ(table.value(row).size(), 60) << row;
    }
    EXPECT_EQ(CallTimingBenchmark::marks().count(QStringLiteral("after")), 0u);

    // Output and clock are static and outlive this test, so they are put back for the tests that
    // run after it.
    DefaultLogger::setOutput({});
    CallTimingBenchmark::setClock(Clock::system());
}

}  // namespace
}  // namespace zelmo::ringlane
