#include "media_call_fixture.h"

#include <algorithm>

namespace zelmo::ringlane::testing {
namespace {

using std::chrono::milliseconds;

using RealCallReport = MediaCallFixture;

bool hasEvent(const Json& logs, const char* eventType) {
    return std::any_of(logs.begin(), logs.end(), [&](const Json& entry) {
        return entry.contains("context") && entry["context"].value("eventType", "") == eventType;
    });
}

TEST_F(RealCallReport, FarEndHangUpPostsTheCallsStatisticsWithItsHeaders) {
    auto call = placeCall();
    ASSERT_TRUE(waitForRemoteAudio(*call));
    ASSERT_TRUE(waitForStandInLevel(*call, true, -30.0)) << "no audio flowed";
    // The interval's polls all run at once on the manual clock: let the client's level meter report first.
    ASSERT_GT(loudestInboundLevel(*call, 3000), 0.05) << "the client hears nothing";
    // One report interval passes on the client's clock while real audio flows; its poll reads the
    // plug-in's statistics.
    clock.advance(milliseconds(5000));
    settle(300);
    server.hangUp(*call->callId);
    ASSERT_TRUE(waitForState(*call, CallState::done));

    ASSERT_TRUE(waitFor([&] { return !server.callReports().empty(); })) << "no call report arrived";
    settle(100);
    ASSERT_EQ(server.callReports().size(), 1u);
    const telsim::CallReportRecord& report = server.callReports().front();
    EXPECT_EQ(report.status, 200);
    EXPECT_TRUE(report.problem.isEmpty()) << report.problem.toStdString();
    EXPECT_EQ(report.contentType, QStringLiteral("application/json"));
    EXPECT_EQ(report.callReportId, kCallReportId);
    EXPECT_EQ(report.callId, *call->callId);
    EXPECT_FALSE(report.voiceSdkId) << "no push metadata, so no voice SDK id";

    const Json& summary = report.json["summary"];
    EXPECT_EQ(summary["callId"], call->callId->toStdString());
    EXPECT_EQ(summary["direction"], "outbound");
    EXPECT_EQ(summary["state"], "done");
    EXPECT_EQ(summary["callerNumber"], "+15550100");
    EXPECT_EQ(summary["destinationNumber"], "+15550199");

    // The interval holds what really flowed: packets both ways, the stand-in's tone heard, and the
    // candidate pair the call used.
    ASSERT_EQ(report.json["stats"].size(), 1u);
    const Json& interval = report.json["stats"][0];
    EXPECT_GT(interval["audio"]["outbound"].value("packetsSent", 0), 0);
    EXPECT_GT(interval["audio"]["inbound"].value("packetsReceived", 0), 0);
    EXPECT_GT(interval["audio"]["inbound"].value("audioLevelAvg", 0.0), 0.05);
    EXPECT_EQ(interval["ice"].value("nominated", false), true);
    EXPECT_EQ(interval["ice"]["local"].value("candidateType", ""), "host");
    EXPECT_TRUE(interval["ice"]["remote"].contains("port"));

    const Json& logs = report.json["logs"];
    for (const char* event : {"callStarted", "signalingStateChanged", "iceGatheringStateChanged", "iceConnectionStateChanged"}) {
        EXPECT_TRUE(hasEvent(logs, event)) << event;
    }
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(logs.back()["context"].value("eventType", ""), "callEnded");
    EXPECT_EQ(logs.back()["context"].value("reason", ""), "done");
}

}  // namespace
}  // namespace zelmo::ringlane::testing
