/*
 * Sends a finished call's report from the collector through the uploader to the test server over
 * real HTTP, and checks what arrives and when it is tried again. SetUp brings the client to a
 * ready state, since the server address and the report id come from it. post() then closes one
 * interval and starts the upload without waiting for it. The network runs in real time while the
 * pauses between attempts run on the manual clock, so a test must see an attempt logged before it
 * advances the time.
 */
#include "client_fixture.h"
#include "ringlane/utils/stats/call_report_collector.h"
#include "ringlane/utils/stats/call_report_uploader.h"
#include "scripted_stats_source.h"
#include "supabase/network_transport.h"

#include <QFile>
#include <QTemporaryDir>

namespace zelmo::ringlane::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// A finished call's report posted over HTTP to the stand-in's report receiver on the signalling
// port, with the waits between attempts on the test's clock.
class CallReportDelivery : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        connect();
        ASSERT_TRUE(waitForReady());
        // post() dereferences this id unchecked, so a session without one has to fail here.
        ASSERT_TRUE(client->callReportId());
        source.reports = {{stats("out", "outbound-rtp", {{"kind", "audio"}, {"bytesSent", 100}})}};
    }
    void TearDown() override {
        // The upload holds the clock's timers: let it finish before the clock goes.
        EXPECT_TRUE(waitFor([&] { return !posting || posting->isReady(); }));
        ClientFixture::TearDown();
    }
    // One interval closed, then posted without waiting.
    void post(const std::optional<QString>& voiceSdkId) {
        collector.start(source);
        clock.advance(milliseconds(5000));
        collector.stop();
        CallSummary summary;
        summary.callId = QStringLiteral("call-7");
        summary.direction = QStringLiteral("inbound");
        summary.state = QStringLiteral("done");
        // The task is kept in a member because the upload goes on after this returns, and TearDown
        // has to see when it is finished.
        posting.emplace(collector.postReport(*client->callReportId(), client->hostAddress(), summary, voiceSdkId));
    }
    bool waitForReports(std::size_t count) {
        return waitFor([&] { return server.callReports().size() >= count; });
    }
    // The client has read the answer to its attempt.
    bool waitForLog(const QString& text) {
        return waitFor([&] { return logLinesContaining(text) > 0; });
    }

    QTemporaryDir temp;
    std::shared_ptr<CallReportUploader> uploader = std::make_shared<CallReportUploader>(
        std::make_shared<supabase::NetworkTransport>(clock), TemporaryFolder(temp.path()), clock);
    std::shared_ptr<CallReportLogCollector> log = std::make_shared<CallReportLogCollector>(1000, QStringLiteral("debug"), clock);
    // Built from the log and the uploader, which therefore have to be declared before it, as does
    // the folder that the uploader writes to.
    CallReportCollector collector{log, {}, clock, uploader};
    ScriptedStatsSource source;
    std::optional<QCoro::Task<>> posting;
};

TEST_F(CallReportDelivery, ReportArrivesWithItsHeadersAndALocalCopy) {
    log->logCallEnded(QStringLiteral("call-7"), QStringLiteral("done"));
    post(QStringLiteral("sdk-3"));
    ASSERT_TRUE(waitForReports(1));
    const auto& record = server.callReports()[0];
    EXPECT_EQ(record.problem, QString());
    EXPECT_EQ(record.status, 200);
    EXPECT_EQ(record.contentType, QStringLiteral("application/json"));
    EXPECT_EQ(record.callReportId, *client->callReportId());
    EXPECT_EQ(record.callId, QStringLiteral("call-7"));
    EXPECT_EQ(record.voiceSdkId, QStringLiteral("sdk-3"));
    EXPECT_EQ(record.query, QString());
    EXPECT_EQ(record.json["summary"]["voiceSdkId"], "sdk-3");
    // The collector ran from start to stop for 5000 ms on the test's clock.
    EXPECT_EQ(record.json["summary"]["durationSeconds"], 5.0);
    EXPECT_EQ(record.json["logs"][0]["message"], "Call ended");
    EXPECT_EQ(record.json["stats"].size(), 1u);

    QFile copy(temp.path() + QStringLiteral("/zelmo/call_stats/call_stats_call-7.json"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The file holds the very bytes that were posted, not a second rendering of the report.
    EXPECT_EQ(copy.readAll(), record.body);
}

TEST_F(CallReportDelivery, RefusedReportIsNotTriedAgain) {
    server.scriptCallReportStatuses({404});
    post(std::nullopt);
    ASSERT_TRUE(waitForLog(QStringLiteral("refused with status 404")));
    // The refusal has been handled by now, so any retry timer would already be set. Five seconds
    // would cover both waits, 1 s and 2 s, yet the count stays at one.
    advance(seconds(5));
    EXPECT_EQ(server.callReports().size(), 1u);
    EXPECT_EQ(server.callReports()[0].voiceSdkId, std::nullopt);
}

TEST_F(CallReportDelivery, ServerFailuresAreTriedThreeTimesOneAndTwoSecondsApart) {
    // The fourth status is there to stay unused: a fourth attempt would be answered with 200 and
    // show up as an extra record.
    server.scriptCallReportStatuses({500, 500, 500, 200});
    post(QStringLiteral("sdk\r\nx-injected: 1"));  // a voice SDK id with a line break is not sent
    ASSERT_TRUE(waitForLog(QStringLiteral("attempt 1 failed")));
    // The wait starts only once the client has read the failure, which the log line shows. Time
    // advanced before that would pass without counting towards it. At 999 ms nothing may happen,
    // and 1 ms later the second attempt goes out.
    advance(milliseconds(999));
    EXPECT_EQ(server.callReports().size(), 1u);
    advance(milliseconds(1));
    ASSERT_TRUE(waitForLog(QStringLiteral("attempt 2 failed")));
    advance(seconds(2));
    ASSERT_TRUE(waitForLog(QStringLiteral("gave up")));
    advance(seconds(10));
    EXPECT_EQ(server.callReports().size(), 3u);
    for (const auto& record : server.callReports()) {
        EXPECT_EQ(record.status, 500);
        EXPECT_EQ(record.voiceSdkId, std::nullopt);
    }
}

}  // namespace
}  // namespace zelmo::ringlane::testing
