/*
 * Checks what the client does with a push notification that was declined or answered. Each test
 * hands over the push, waits until the server has seen the login or the client is ready, and only
 * then advances time, so the timeouts are measured from a known point. A decline ends in a
 * disconnect, while an answer is held until an invite arrives or the wait runs out.
 */
#include "client_fixture.h"
#include "fake_media_peer.h"

namespace zelmo::ringlane::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

class PushPaths : public ClientFixture {
protected:
    PushMetaData push(bool answer, bool decline) const {
        PushMetaData metaData;
        metaData.callId = QStringLiteral("pushed-1");
        metaData.voiceSdkId = QStringLiteral("vsdk-1");
        metaData.isAnswer = answer;
        metaData.isDecline = decline;
        return metaData;
    }
    TokenConfig pushConfig() const {
        TokenConfig config = tokenConfig();
        config.pushDeviceToken = QStringLiteral("device-1");
        return config;
    }
    // Copies the matching events in the order they were recorded, so a result taken earlier does
    // not change when more events come in.
    std::vector<TelnyxMessage> byes() const {
        std::vector<TelnyxMessage> found;
        std::copy_if(events.begin(), events.end(), std::back_inserter(found), [](const TelnyxMessage& event) {
            return event.socketMethod == QLatin1String("telnyx_rtc.bye");
        });
        return found;
    }
};

TEST_F(PushPaths, DeclineLogsInWithTheFlagAndLeavesASecondLater) {
    client->handlePushNotification(push(false, true), pushConfig());
    ASSERT_TRUE(waitForSent("login", 1));
    EXPECT_EQ(server.connectionQueries().value(0), QStringLiteral("voice_sdk_id=vsdk-1"));
    const Json login = server.received().at(0).json;
    EXPECT_EQ(login["method"], "login");
    EXPECT_EQ(login["params"]["loginParams"]["decline_push"], "true");
    EXPECT_EQ(login["params"]["userVariables"]["push_device_token"], "device-1");

    // The two steps bracket the limit: still connected at 999 ms, disconnected at exactly 1000 ms.
    advance(milliseconds(999));
    EXPECT_NE(client->connectionStatus(), ConnectionStatus::disconnected);
    advance(milliseconds(1));
    EXPECT_EQ(client->connectionStatus(), ConnectionStatus::disconnected);
    EXPECT_TRUE(server.receivedWithMethod(QStringLiteral("telnyx_rtc.attachCalls")).empty());
}

TEST_F(PushPaths, AnswerWithoutAnInviteEndsInACancelledCall) {
    client->handlePushNotification(push(true, false), pushConfig());
    ASSERT_TRUE(waitForReady());
    // Registration asks the server for the pushed call and forgets the push.
    ASSERT_TRUE(waitForSent("telnyx_rtc.attachCalls", 1));
    // Nothing may be reported at 9999 ms; the next millisecond completes the ten seconds and
    // produces the bye.
    advance(milliseconds(9999));
    EXPECT_TRUE(byes().empty());
    advance(milliseconds(1));
    const std::vector<TelnyxMessage> cancelled = byes();
    ASSERT_EQ(cancelled.size(), 1u);
    const ReceivedMessage& bye = cancelled[0].message;
    EXPECT_EQ(bye.id, Json(0));
    EXPECT_EQ(bye.byeParams->sipCode, 487);
    EXPECT_EQ(bye.byeParams->causeCode, 487);
    EXPECT_EQ(bye.byeParams->cause, QStringLiteral("ORIGINATOR_CANCEL"));
    EXPECT_EQ(bye.byeParams->sipReason, QStringLiteral("Request Terminated"));
    // The cancelled call carries a generated id with this prefix, not the pushed id "pushed-1".
    EXPECT_TRUE(bye.byeParams->callID->startsWith(QStringLiteral("timeout-")));
}

TEST_F(PushPaths, AnswerIsGivenToTheInviteThatFollows) {
    // Must be set before the invite arrives, because the static_cast below is only valid if the
    // call's peer is a FakeMediaPeer.
    client->setMediaPeerFactory([](TxSocket&, const MediaPeerSettings&) { return std::make_unique<FakeMediaPeer>(); });
    client->handlePushNotification(push(true, false), pushConfig());
    ASSERT_TRUE(waitForReady());
    advance(seconds(3));
    const QString callId = server.placeInboundCall(QStringLiteral("+15550123"), QStringLiteral("v=0"));
    ASSERT_TRUE(waitFor([&] { return client->getCallOrNull(callId) != nullptr; }));
    auto call = client->getCallOrNull(callId);
    EXPECT_EQ(call->callState, CallState::connecting);
    const auto& accepts = static_cast<FakeMediaPeer&>(*call->peer).accepts;
    ASSERT_EQ(accepts.size(), 1u);
    EXPECT_EQ(accepts[0].answeredDeviceToken, QStringLiteral("device-1"));
    EXPECT_FALSE(accepts[0].isAttach);
    // With the 3 seconds before the invite this makes 13 in total, so a ten-second timeout left
    // running would have shown up as a bye.
    advance(seconds(10));
    EXPECT_TRUE(byes().empty());
}

}  // namespace
}  // namespace zelmo::ringlane::testing
