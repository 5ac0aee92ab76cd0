/*
 * Checks the life of a signalling session: login, gateway registration, retries, pings, errors,
 * loss of the socket and disconnect. A login is followed by a gateway state request unless the
 * login result already says the client is registered, and "REGED" leads to a clientReady event.
 * The server's registration mode selects how the gateway behaves, and dropped or closed
 * connections start the reconnection path. Exact deadlines are tested by stopping the manual clock
 * one millisecond short and then moving it the rest of the way.
 */
#include "client_fixture.h"

#include <QUrlQuery>

namespace zelmo::ringlane::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using telsim::RegistrationMode;

using ClientSession = ClientFixture;

TEST_F(ClientSession, LogsInWithTheTokenAndRegistersOnce) {
    connect();
    ASSERT_TRUE(waitForReady());
    const Json login = server.receivedWithMethod(QStringLiteral("login")).at(0);
    EXPECT_EQ(login["params"]["login_token"], "token-1");
    EXPECT_EQ(login["params"]["sessid"], client->sessionId().toStdString());
    // The flag travels as the text "true", not as a JSON boolean, and the dumped text would show
    // the difference.
    EXPECT_EQ(login["params"]["loginParams"].dump(), R"({"attach_call":"true"})");
    // The gateway answered the first request, so no retry followed.
    EXPECT_EQ(server.receivedWithMethod(QStringLiteral("telnyx_rtc.gatewayState")).size(), 1u);

    const TelnyxMessage& ready = events.at(0);
    EXPECT_EQ(ready.message.method, QStringLiteral("telnyx_rtc.gatewayState"));
    EXPECT_EQ(ready.message.stateParams->state, QStringLiteral("REGED"));
    EXPECT_EQ(client->callReportId(), QStringLiteral("sim-call-report"));
    EXPECT_EQ(client->connectionStatus(), ConnectionStatus::clientReady);

    // A second "REGED" changes nothing.
    server.send(Json{{"jsonrpc", "2.0"}, {"id", "x"}, {"result", {{"params", {{"state", "REGED"}}}}}});
    server.sendPing(Json(1));  // frames are handled in order: the pong means the REGED was seen
    ASSERT_TRUE(waitFor([&] { return !server.replies().empty(); }));
    EXPECT_EQ(readyEvents(), 1);
    EXPECT_TRUE(errors.empty());
    // No frame the client sent reached its log: the login frame holds the token.
    EXPECT_EQ(logLinesContaining(QStringLiteral("token-1")), 0);
}

TEST_F(ClientSession, RegisteredStateInTheLoginResultNeedsNoGatewayRequest) {
    // In this mode the login result itself carries the registered state, so the client becomes
    // ready without asking the gateway.
    server.setRegistrationMode(RegistrationMode::shortcut);
    connect();
    ASSERT_TRUE(waitForReady());
    EXPECT_TRUE(server.receivedWithMethod(QStringLiteral("telnyx_rtc.gatewayState")).empty());
}

TEST_F(ClientSession, SilentGatewayIsAskedFourTimesThenTimesOut) {
    server.setRegistrationMode(RegistrationMode::silent);
    connect();
    ASSERT_TRUE(waitForSent("telnyx_rtc.gatewayState", 1));
    // The first request follows the login; the repeats come at 3, 6 and 9 s. Waiting for each one
    // before moving on keeps a late frame from being counted in the next step.
    for (std::size_t sent = 2; sent <= 4; ++sent) {
        advance(seconds(3));
        ASSERT_TRUE(waitForSent("telnyx_rtc.gatewayState", sent));
    }
    // The fourth request also gets its full 3 s, so the timeout falls at 12 s: nothing at 11.999
    // s, the error one millisecond later.
    advance(milliseconds(2999));
    EXPECT_TRUE(errors.empty());
    advance(milliseconds(1));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], (TelnyxSocketError{-32003, QStringLiteral("Gateway registration timeout")}));

    const auto requests = server.receivedWithMethod(QStringLiteral("telnyx_rtc.gatewayState"));
    EXPECT_EQ(requests.size(), 4u);
    // A repeat is a new request with an id of its own, not the same frame sent again.
    EXPECT_NE(requests[0]["id"], requests[1]["id"]);
    EXPECT_EQ(readyEvents(), 0);
}

TEST_F(ClientSession, FailingGatewayIsRetriedTwiceThenGivenUp) {
    server.setRegistrationMode(RegistrationMode::failing);
    connect();
    ASSERT_TRUE(waitForSent("telnyx_rtc.gatewayState", 1));
    ASSERT_TRUE(waitForReconnecting());

    // First failure: 1 s before the socket is closed, 1 s more before it opens again.
    advance(seconds(1));
    // The count covers connections made during the whole test, so it stays at 1 after the first
    // socket closes and rises when the next one opens.
    EXPECT_EQ(server.connectionCount(), 1);
    advance(seconds(1));
    ASSERT_TRUE(waitForSent("login", 2));
    ASSERT_TRUE(waitForSent("telnyx_rtc.gatewayState", 2));
    ASSERT_TRUE(waitForReconnecting());

    // Second failure: 2 s and 2 s.
    advance(milliseconds(3999));
    EXPECT_EQ(server.loginCount(), 2);
    advance(milliseconds(1));
    ASSERT_TRUE(waitForSent("login", 3));
    ASSERT_TRUE(waitForSent("telnyx_rtc.gatewayState", 3));
    ASSERT_TRUE(waitFor([&] { return !errors.empty(); }));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0], (TelnyxSocketError{-32004, QStringLiteral("Maximum reconnection attempts reached")}));
    // Long enough to outlast the earlier waits many times over, so a further attempt would show up
    // as a fourth login.
    advance(seconds(30));
    // The first login plus two retries.
    EXPECT_EQ(server.loginCount(), 3);
    // Every reconnection logs in as the same session.
    EXPECT_EQ(server.loginSessionIds(), QStringList(3, client->sessionId()));
}

TEST_F(ClientSession, ServerErrorsReachTheApplication) {
    TokenConfig config = tokenConfig();
    // The server was told to accept "token-1" in SetUp, so this login is rejected.
    config.loginToken = QStringLiteral("not-accepted");
    client->connectWithToken(config);
    ASSERT_TRUE(waitFor([&] { return !errors.empty(); }));
    EXPECT_EQ(errors[0], (TelnyxSocketError{-32000, QStringLiteral("Authentication required")}));

    // "error" wins over "result"; a null error is reported as unknown.
    server.send(Json{{"id", "a"}, {"error", nullptr}, {"result", {{"params", {{"state", "REGED"}}}}}});
    ASSERT_TRUE(waitFor([&] { return errors.size() == 2; }));
    EXPECT_EQ(errors[1], (TelnyxSocketError{0, QStringLiteral("Unknown error")}));
    // The "REGED" in the same frame as the error was ignored, so the client never became ready.
    EXPECT_EQ(readyEvents(), 0);
}

TEST_F(ClientSession, AnswersPingsWithTheirOwnIdAndTheSessionId) {
    connect();
    ASSERT_TRUE(waitForReady());
    server.sendPing(Json(77));
    // Ids may be numbers or texts; the pong has to return the same type, so 77 stays a number.
    server.sendPing(Json("ping-text"));
    ASSERT_TRUE(waitFor([&] { return server.replies().size() >= 2; }));
    const auto pongs = server.replies();
    EXPECT_EQ(pongs[0].dump(),
              R"({"jsonrpc":"2.0","id":77,"result":{"message":"PONG","sessid":")" + client->sessionId().toStdString() + R"("}})");
    EXPECT_EQ(pongs[1]["id"], "ping-text");
}

TEST_F(ClientSession, RequestsAboutUnknownCallsAreReportedNotAcknowledged) {
    connect();
    ASSERT_TRUE(waitForReady());
    for (const char* method : {"telnyx_rtc.ringing", "telnyx_rtc.answer", "telnyx_rtc.media", "telnyx_rtc.bye"}) {
        // These methods refer to an existing call, and no call has the id "nobody".
        server.sendRequest(QString::fromLatin1(method), Json{{"callID", "nobody"}, {"sdp", "v=0"}});
    }
    ASSERT_TRUE(waitFor([&] { return errors.size() == 4; }));
    for (const TelnyxSocketError& error : errors) {
        EXPECT_EQ(error, (TelnyxSocketError{404, QStringLiteral("Call not found")}));
    }
    // A reply would tell the server that the request had been carried out, so the client reports
    // the error locally and sends none.
    EXPECT_TRUE(server.replies().empty());
}

TEST_F(ClientSession, NothingIsHandledAfterDisconnect) {
    connect();
    ASSERT_TRUE(waitForReady());
    client->disconnect();
    EXPECT_EQ(client->connectionStatus(), ConnectionStatus::disconnected);
    // Handed directly to the client, since after the disconnect no frame could reach it through
    // the socket.
    client->onMessage(QStringLiteral(R"({"jsonrpc":"2.0","id":"e","error":{"code":1,"message":"late"}})"));
    client->onMessage(QStringLiteral(R"({"jsonrpc":"2.0","id":1,"method":"telnyx_rtc.clientReady","params":{}})"));
    // Also gives any timer left over from the session the chance to fire.
    advance(seconds(30));
    EXPECT_TRUE(errors.empty());
    // The one event dates from before the disconnect.
    EXPECT_EQ(readyEvents(), 1);
}

TEST_F(ClientSession, LostSocketIsReconnectedAsTheSameSession) {
    // Holds a space, a slash and a letter that takes two bytes in UTF-8, which become %20, %2F and
    // %C3%A4 below.
    server.setVoiceSdkId(QStringLiteral("v 1/ä"));
    connect();
    ASSERT_TRUE(waitForReady());
    server.dropConnection();
    ASSERT_TRUE(waitForReconnecting());
    advance(seconds(1));
    ASSERT_TRUE(waitForSent("login", 2));
    EXPECT_EQ(server.loginSessionIds().value(1), client->sessionId());
    // The voice SDK id the server handed out travels URI-encoded in the next address.
    EXPECT_EQ(server.connectionQueries().value(1), QStringLiteral("voice_sdk_id=v%201%2F%C3%A4"));
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(client->connectionStatus(), ConnectionStatus::clientReady);
}

TEST_F(ClientSession, DisconnectCancelsAPendingReconnection) {
    connect();
    ASSERT_TRUE(waitForReady());
    server.dropConnection();
    ASSERT_TRUE(waitForReconnecting());
    client->disconnect();
    // The pending attempt was due after 1 s, so ten seconds would have opened a second connection
    // had it survived.
    advance(seconds(10));
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_TRUE(errors.empty());
}

// A server that closes the socket itself, with a close handshake (a restart, a load balancer going
// away), leaves the line as unreachable as a dropped link: the client registers again just as soon.
TEST_F(ClientSession, CloseByTheServerWithAHandshakeIsReconnected) {
    connect();
    ASSERT_TRUE(waitForReady());
    int logins = 1;
    // 1000 is a normal closure, 1001 means going away, and 4000 lies in the range left to
    // applications. None of them counts as a wish to stay offline.
    for (const int code : {1000, 1001, 4000}) {
        SCOPED_TRACE(code);
        server.closeConnection(code);
        ASSERT_TRUE(waitForReconnecting());
        // One second is enough in every round: after a successful registration the wait does not
        // grow as it does for repeated failures.
        advance(seconds(1));
        // The first login is already counted, so the rounds wait for logins 2, 3 and 4 and for as
        // many ready events.
        ASSERT_TRUE(waitForSent("login", ++logins));
        ASSERT_TRUE(waitForReady(logins));
    }
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(server.loginSessionIds().value(logins - 1), client->sessionId());
}

TEST_F(ClientSession, VoiceSdkIdWithALineBreakIsRefused) {
    server.setVoiceSdkId(QStringLiteral("abc\r\nX-Injected: 1"));
    connect();
    ASSERT_TRUE(waitForReady());
    server.dropConnection();
    ASSERT_TRUE(waitForReconnecting());
    advance(seconds(1));
    ASSERT_TRUE(waitForSent("login", 2));
    // The id is left out of the next address instead of being encoded, and the reconnection goes
    // ahead without it.
    EXPECT_EQ(server.connectionQueries().value(1), QString());
}

TEST_F(ClientSession, AssistantConversationBuildsTheTranscript) {
    connect();
    ASSERT_TRUE(waitForReady());
    server.sendRequest(QStringLiteral("ai_conversation"),
                       Json{{"type", "conversation.item.created"},
                            {"item", {{"id", "u1"}, {"role", "user"}, {"status", "completed"},
                                      {"content", {{{"transcript", "hello"}}, {{"text", "there"}}}}}}});
    server.sendRequest(QStringLiteral("ai_conversation"),
                       Json{{"type", "response.text.delta"}, {"item_id", "a1"}, {"delta", "Hi"}});
    server.sendRequest(QStringLiteral("ai_conversation"),
                       Json{{"type", "response.text.delta"}, {"item_id", "a1"}, {"delta", " you"}});
    // The clientReady event plus the three conversation messages.
    ASSERT_TRUE(waitFor([&] { return events.size() == 4; }));
    const auto& transcript = client->transcript();
    ASSERT_EQ(transcript.size(), 2u);
    // The parts of one item are joined with a space, whether their words come under "transcript"
    // or "text".
    EXPECT_EQ(transcript[0].content, QStringLiteral("hello there"));
    EXPECT_EQ(transcript[1].role, QStringLiteral("assistant"));
    // Deltas with the same item id extend one entry and are joined as they are, so the space has
    // to come from the delta itself.
    EXPECT_EQ(transcript[1].content, QStringLiteral("Hi you"));
}

}  // namespace
}  // namespace zelmo::ringlane::testing
