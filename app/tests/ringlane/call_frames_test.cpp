/*
 * Drives calls of a connected client against the test server and checks which JSON frames they
 * send and how incoming frames affect them. The tests wait until the client is ready, then put
 * calls with a fake media peer straight into the wanted state through registeredCall. Frames cross
 * a real socket, so a test waits for arrival before it reads the server's record. Checks that
 * something was not sent or not delivered rely on message order: a later message that got through
 * shows the earlier ones were handled.
 */
#include "client_fixture.h"
#include "fake_media_peer.h"

namespace zelmo::ringlane::testing {
namespace {

class CallFrames : public ClientFixture {
protected:
    // Makes a call without any signalling; the dialog parameters checked below come from the
    // fields set here. The id is set before updateCall and registerCall, since neither is given it
    // separately.
    std::shared_ptr<Call> registeredCall(const QString& id, CallState state) {
        auto call = std::make_shared<Call>(*client, client->socket(), client->sessionId());
        call->callId = id;
        call->callerName = QStringLiteral("Agent");
        call->callerNumber = QStringLiteral("+15550100");
        call->destinationNumber = QStringLiteral("+15550199");
        call->clientState = QStringLiteral("cs");
        call->peer = std::make_unique<FakeMediaPeer>();
        call->callHandler.changeState(state);
        client->updateCall(call);
        client->callManager().registerCall(call);
        return call;
    }
    Json lastSent(const char* method) { return server.receivedWithMethod(QString::fromLatin1(method)).back(); }
};

TEST_F(CallFrames, HoldUnholdAndTonesCarryTheCallDialog) {
    connect();
    ASSERT_TRUE(waitForReady());
    auto call = registeredCall(QStringLiteral("c-1"), CallState::active);

    call->onHoldUnholdPressed();
    call->onHoldUnholdPressed();
    call->dtmf(QStringLiteral("1#"));
    // The info frame is sent last on an ordered socket, so once it has arrived both modify frames
    // have too and need no wait of their own.
    ASSERT_TRUE(waitForSent("telnyx_rtc.info", 1));
    const auto modifies = server.receivedWithMethod(QStringLiteral("telnyx_rtc.modify"));
    ASSERT_EQ(modifies.size(), 2u);
    EXPECT_EQ(modifies[0]["params"]["action"], "hold");
    EXPECT_EQ(modifies[1]["params"]["action"], "unhold");
    EXPECT_EQ(modifies[0]["params"]["sessid"], client->sessionId().toStdString());
    EXPECT_EQ(modifies[0]["params"]["dialogParams"].dump(),
              R"({"attach":false,"audio":true,"callID":"c-1","caller_id_name":"Agent","caller_id_number":"+15550100",)"
              R"("clientState":"cs","destination_number":"+15550199","remote_caller_id_name":"","screenShare":false,)"
              R"("useStereo":false,"userVariables":[],"video":false})");
    EXPECT_EQ(call->callState, CallState::active);

    const Json info = lastSent("telnyx_rtc.info");
    EXPECT_EQ(info["params"]["dtmf"], "1#");
    EXPECT_EQ(info["params"]["dialogParams"], modifies[0]["params"]["dialogParams"]);
    EXPECT_EQ(server.receivedWithMethod(QStringLiteral("telnyx_rtc.info")).size(), 1u);
}

TEST_F(CallFrames, MediaUpdateResultReachesOnlyItsCallsPeer) {
    connect();
    ASSERT_TRUE(waitForReady());
    auto updated = registeredCall(QStringLiteral("c-1"), CallState::active);
    auto other = registeredCall(QStringLiteral("c-2"), CallState::active);
    const auto& updates = static_cast<FakeMediaPeer&>(*updated->peer).mediaUpdates;

    // Neither of the first two results may reach a peer: one names an unknown call, the other has
    // the wrong action for a known one. The valid result goes last, so its arrival shows the other
    // two were already handled.
    server.sendText(QStringLiteral(R"({"jsonrpc":"2.0","id":"u-0","result":{"action":"updateMedia","callID":"gone","sdp":"v=0"}})"));
    server.sendText(QStringLiteral(R"({"jsonrpc":"2.0","id":"u-1","result":{"action":"hold","callID":"c-1","sdp":"v=0"}})"));
    server.sendText(QStringLiteral(R"({"jsonrpc":"2.0","id":"u-2","result":{"action":"updateMedia","callID":"c-1","sdp":"v=0 restarted"}})"));
    ASSERT_TRUE(waitFor([&] { return !updates.empty(); }));
    settle();

    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].sdp, QStringLiteral("v=0 restarted"));
    EXPECT_TRUE(static_cast<FakeMediaPeer&>(*other->peer).mediaUpdates.empty());
}

TEST_F(CallFrames, HangUpSendsTheCauseForTheCallsState) {
    connect();
    ASSERT_TRUE(waitForReady());
    // The frames are checked by position, so the ringing call has to end first. A call that is
    // still ringing is turned away as busy (17), while a held one ends as a normal clearing (16).
    registeredCall(QStringLiteral("ringing"), CallState::ringing)->endCall();
    registeredCall(QStringLiteral("held"), CallState::held)->endCall();
    ASSERT_TRUE(waitForSent("telnyx_rtc.bye", 2));
    const auto byes = server.receivedWithMethod(QStringLiteral("telnyx_rtc.bye"));
    EXPECT_EQ(byes[0]["params"]["cause"], "USER_BUSY");
    EXPECT_EQ(byes[0]["params"]["causeCode"], 17);
    // The dialog of a bye spells this key callId, whereas the modify dialog has callID.
    EXPECT_EQ(byes[0]["params"]["dialogParams"]["callId"], "ringing");
    EXPECT_EQ(byes[1]["params"]["cause"], "NORMAL_CLEARING");
    EXPECT_EQ(byes[1]["params"]["causeCode"], 16);
    EXPECT_EQ(byes[1]["params"]["sessid"], client->sessionId().toStdString());
}

// With the gateway unregistered the server would not take the bye, but the call still ends here:
// no call is left "active" with a closed peer.
TEST_F(CallFrames, HangUpWhileUnregisteredEndsTheCallWithoutABye) {
    connect();
    ASSERT_TRUE(waitForReady());
    server.send(Json{{"jsonrpc", "2.0"}, {"id", "u"}, {"result", {{"params", {{"state", "UNREGED"}}}}}});
    // The state arrives over the socket, so the hang-up must wait until the client has taken it
    // in.
    ASSERT_TRUE(waitFor([&] { return client->gatewayState() == QLatin1String("UNREGED"); }));
    auto call = registeredCall(QStringLiteral("c-1"), CallState::active);
    client->callManager().setCurrentCall(call);

    call->endCall();
    // The ping acts as a fence: its reply leaves after anything endCall sent, so once the reply is
    // here a bye would be on record as well.
    server.sendPing(Json(7));
    ASSERT_TRUE(waitFor([&] { return !server.replies().empty(); }));
    EXPECT_TRUE(server.receivedWithMethod(QStringLiteral("telnyx_rtc.bye")).empty());
    EXPECT_EQ(call->callState, CallState::done);
    EXPECT_EQ(static_cast<FakeMediaPeer&>(*call->peer).closedSessions, 1);
    EXPECT_EQ(client->getCallOrNull(QStringLiteral("c-1")), nullptr);
    EXPECT_EQ(client->callManager().currentCall(), nullptr);
}

}  // namespace
}  // namespace zelmo::ringlane::testing
