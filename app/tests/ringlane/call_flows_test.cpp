/*
 * Plays whole calls between the real client and a simulated server, with fake media peers in place
 * of audio. The server is scripted or made to send single requests; the tests then look at three
 * records: the events the client delivered, what the server received, and what each peer was asked
 * to do. Messages travel asynchronously, so a test waits for an expected message, and flushes
 * before it claims that something did not happen. Most tests begin by registering, which also
 * empties the event list.
 */
#include "client_fixture.h"
#include "fake_media_peer.h"

namespace zelmo::ringlane::testing {
namespace {

using std::chrono::seconds;

// Just the session lines and no media section; the fake peer only records it.
const QString kRemoteSdp = QStringLiteral("v=0\r\no=- 9 9 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\n");

// A registered client whose calls get fake media peers that answer with a canned description.
class CallFlows : public ClientFixture {
protected:
    // The base creates the client, so the factory can be set only after it, and must be set before
    // the first call. Each peer sends through the client's own socket, so its messages reach the
    // simulated server like real ones.
    void SetUp() override {
        ClientFixture::SetUp();
        client->setMediaPeerFactory([](TxSocket& socket, const MediaPeerSettings& settings) {
            return std::make_unique<FakeMediaPeer>([&socket](const QString& text) { socket.send(text); },
                                                   settings.sessionId);
        });
    }
    void connectAndRegister() {
        connect();
        ASSERT_TRUE(waitForReady());
        // Drops the events of the login, so that indexes and counts start with the call's own
        // traffic.
        events.clear();
    }
    // The JSON text is the client state that travels with the invite; the server's record later
    // shows the app-1 from it.
    std::shared_ptr<Call> placeCall() {
        return client->newInvite(QStringLiteral("Agent"), QStringLiteral("+15550100"), QStringLiteral("+15550199"),
                                 QStringLiteral(R"({"client_call_id":"app-1"})"), AudioConstraints{});
    }
    // Asks for at least this many, counted since the list was last cleared, so a second event of
    // the same kind needs a count of 2.
    bool waitForEvent(const char* method, std::size_t count = 1) {
        return waitFor([&] { return eventCount(method) >= count; });
    }
    std::size_t eventCount(const char* method) const {
        return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [&](const TelnyxMessage& event) {
            return event.socketMethod == QLatin1String(method);
        }));
    }
    // The cast holds because the factory above makes every peer. The call must already have one:
    // an incoming call is looked at only after it was accepted.
    static FakeMediaPeer& peerOf(const Call& call) { return static_cast<FakeMediaPeer&>(*call.peer); }
    // The stand-in handles frames in order: once the ping is answered, everything before it was seen.
    void flush() {
        // Counted before the ping goes out, so that its answer is sure to raise the number.
        const std::size_t before = server.replies().size();
        server.sendPing(Json("flush"));
        ASSERT_TRUE(waitFor([&] { return server.replies().size() > before; }));
    }
    // The call id is free text so that a test can also name a call the client doesn't know.
    void sendCandidate(const QString& callId, const QString& candidate) {
        server.sendRequest(QStringLiteral("telnyx_rtc.candidate"),
                           Json{{"callID", callId.toStdString()},
                                {"candidate", candidate.toStdString()},
                                {"sdpMid", "0"},
                                {"sdpMLineIndex", 0}});
    }
    // Counts only replies whose result names the ringing method, so answers to pings don't add to
    // it.
    std::size_t ringingAcks() const {
        const auto replies = server.replies();
        return static_cast<std::size_t>(std::count_if(replies.begin(), replies.end(), [](const Json& reply) {
            return reply.contains("result") && reply["result"].value("method", "") == "telnyx_rtc.ringing";
        }));
    }
    // The order of the flags matters at the calls: ringing, early media, answer, answer with a
    // description. Other script values keep their defaults.
    static telsim::CallScript script(bool ringing, bool earlyMedia, bool answer, bool answerWithSdp) {
        telsim::CallScript result;
        result.ringing = ringing;
        result.earlyMedia = earlyMedia;
        result.answer = answer;
        result.answerWithSdp = answerWithSdp;
        return result;
    }
};

TEST_F(CallFlows, OutgoingCallRingsIsAnsweredAndHungUp) {
    connectAndRegister();
    auto call = placeCall();
    // The server's messages are handled only while the test waits, so the call is still new here.
    EXPECT_EQ(call->callState, CallState::newCall);
    EXPECT_EQ(client->callManager().currentCall(), call);
    ASSERT_TRUE(waitForEvent("telnyx_rtc.answer"));

    const telsim::SimCallRecord& record = server.calls().at(*call->callId);
    EXPECT_EQ(record.clientCallId, QStringLiteral("app-1"));
    EXPECT_EQ(record.destinationNumber, QStringLiteral("+15550199"));
    EXPECT_EQ(record.localSdp, FakeMediaPeer::kLocalSdp);
    EXPECT_EQ(peerOf(*call).invites.at(0).sessionId, client->sessionId());
    // The ringing is acknowledged with its own id, and delivered before the answer.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].socketMethod, QStringLiteral("telnyx_rtc.ringing"));
    ASSERT_EQ(server.replies().size(), 1u);
    EXPECT_EQ(server.replies()[0]["result"]["method"], "telnyx_rtc.ringing");
    EXPECT_EQ(server.replies()[0]["id"], events[0].message.id);
    EXPECT_EQ(call->callState, CallState::active);
    EXPECT_EQ(call->callControlId, record.callControlId);
    // The description from the answer reached the peer once.
    EXPECT_EQ(peerOf(*call).remoteSdps, QStringList{telsim::CallScript().sdp});

    call->endCall();
    // The goodbye has to reach the server before its cause can be read.
    ASSERT_TRUE(waitFor([&] { return server.calls().at(*call->callId).clientBye.has_value(); }));
    EXPECT_EQ((*server.calls().at(*call->callId).clientBye)["cause"], "NORMAL_CLEARING");
    EXPECT_EQ(client->getCallOrNull(*call->callId), nullptr);
    EXPECT_TRUE(errors.empty());
}

// An answer without a description is good only if early media brought one before. Otherwise the
// client keeps the answer to itself, sends a goodbye and ends the call.
TEST_F(CallFlows, AnswerWithoutSdpNeedsEarlyMedia) {
    struct Case {
        const char* name;
        bool earlyMedia;
        bool delivered;
    };
    for (const Case& c : {Case{"early media", true, true}, Case{"no media at all", false, false}}) {
        SCOPED_TRACE(c.name);
        server.setOutgoingCallScript(script(false, c.earlyMedia, true, false));
        // Only the first round connects; the second places its call on the same registration.
        if (client->connectionStatus() != ConnectionStatus::clientReady) {
            connectAndRegister();
        }
        events.clear();
        auto call = placeCall();
        // Sent messages add up over both rounds, so the second round's invite is number 2.
        ASSERT_TRUE(waitForSent("telnyx_rtc.invite", c.earlyMedia ? 1 : 2));
        // In the second case the answer must not appear, which can be claimed only once the
        // server's messages were handled.
        flush();
        EXPECT_EQ(eventCount("telnyx_rtc.answer"), c.delivered ? 1u : 0u);
        EXPECT_EQ(server.calls().at(*call->callId).clientBye.has_value(), !c.delivered);
        EXPECT_EQ(call->callState, c.delivered ? CallState::active : CallState::done);
    }
}

TEST_F(CallFlows, RemoteCandidatesWaitForTheRemoteDescription) {
    // A silent server, so that the test itself decides when the answer comes.
    server.setOutgoingCallScript(script(false, false, false, false));
    connectAndRegister();
    auto call = placeCall();
    ASSERT_TRUE(waitForSent("telnyx_rtc.invite", 1));
    // This one lacks the candidate: prefix, which the client adds before it hands the candidate to
    // the peer.
    sendCandidate(*call->callId, QStringLiteral("1 1 udp 2122260223 10.0.0.1 5000 typ host"));
    // A candidate for an unknown call is dropped without an error; the empty error list at the end
    // covers it.
    sendCandidate(QStringLiteral("unknown"), QStringLiteral("candidate:2 1 udp 1 10.0.0.2 5000 typ host"));
    flush();
    EXPECT_TRUE(peerOf(*call).candidates.empty());

    server.sendRequest(QStringLiteral("telnyx_rtc.answer"),
                       Json{{"callID", call->callId->toStdString()}, {"sdp", kRemoteSdp.toStdString()}});
    // Comes after the description and so can be applied at once. It must still stand behind the
    // one held back, which keeps the order of arrival.
    sendCandidate(*call->callId, QStringLiteral("candidate:3 1 udp 1 10.0.0.3 5000 typ host"));
    flush();
    const auto& applied = peerOf(*call).candidates;
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].candidate, QStringLiteral("candidate:1 1 udp 2122260223 10.0.0.1 5000 typ host"));
    EXPECT_EQ(applied[0].sdpMid, QStringLiteral("0"));
    EXPECT_EQ(applied[1].candidate, QStringLiteral("candidate:3 1 udp 1 10.0.0.3 5000 typ host"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(CallFlows, InboundInviteRepeatedThenHungUpWhileRinging) {
    connectAndRegister();
    const QString callId = server.placeInboundCall(QStringLiteral("+15550123"), kRemoteSdp);
    ASSERT_TRUE(waitForEvent("telnyx_rtc.invite"));
    auto first = client->getCallOrNull(callId);
    // The client makes the call as soon as the invite arrives, before anyone accepts it.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->callState, CallState::ringing);

    // A repeated invite replaces the call; the manager follows the new one.
    server.sendRequest(QStringLiteral("telnyx_rtc.invite"),
                       Json{{"callID", callId.toStdString()}, {"sdp", kRemoteSdp.toStdString()}});
    ASSERT_TRUE(waitForEvent("telnyx_rtc.invite", 2));
    auto second = client->getCallOrNull(callId);
    ASSERT_NE(second, first);
    // Changes the new call's state by hand: the manager lists it as held only if it watches this
    // object and not the replaced one.
    second->callHandler.changeState(CallState::held);
    EXPECT_EQ(client->callManager().heldCalls(), std::vector<std::shared_ptr<Call>>{second});

    server.hangUp(callId, 487, 487, QStringLiteral("Request Terminated"));
    ASSERT_TRUE(waitForEvent("telnyx_rtc.bye"));
    EXPECT_EQ(second->callState, CallState::done);
    EXPECT_EQ(terminationReasonOf(CallState::done)->causeCode, 487);
    // The hang-up removes the call both from the client's lookup and from the manager's held list.
    EXPECT_EQ(client->getCallOrNull(callId), nullptr);
    EXPECT_TRUE(client->callManager().heldCalls().empty());

    // Requests about the call now name an unknown one.
    server.sendRequest(QStringLiteral("telnyx_rtc.ringing"), Json{{"callID", callId.toStdString()}}, Json(5));
    ASSERT_TRUE(waitFor([&] { return !errors.empty(); }));
    EXPECT_EQ(errors[0], (TelnyxSocketError{404, QStringLiteral("Call not found")}));
    // The error may come before a wrong acknowledgement would; the flush lets one show up before
    // the count is taken.
    flush();
    EXPECT_EQ(ringingAcks(), 0u);
}

AcceptCallOptions trickleOptions() {
    AcceptCallOptions options;
    options.useTrickleIce = true;
    return options;
}

// The candidate arrives while the call only rings and has no peer yet, so it must be kept until
// the call is accepted and then be applied after the offer.
TEST_F(CallFlows, AnsweringAnInviteAppliesItsOfferAndWaitingCandidates) {
    connectAndRegister();
    server.sendRequest(QStringLiteral("telnyx_rtc.invite"), Json{{"callID", "in-1"}, {"sdp", kRemoteSdp.toStdString()}});
    ASSERT_TRUE(waitForEvent("telnyx_rtc.invite"));
    sendCandidate(QStringLiteral("in-1"), QStringLiteral("candidate:1 1 udp 1 10.0.0.1 5000 typ host"));
    flush();

    // A copy, since the event list can grow and move its elements. The candidate raised no event,
    // so the invite is still the last one.
    const IncomingInviteParams invite = *events.back().message.inviteParams;
    auto call = client->acceptCall(invite, QStringLiteral("Agent"), QStringLiteral("+15550100"),
                                   QStringLiteral("cs"), trickleOptions());
    EXPECT_EQ(call->callState, CallState::connecting);
    EXPECT_EQ(call->destinationNumber, QStringLiteral("-1"));  // the invite had no caller number
    EXPECT_EQ(client->callManager().currentCall(), call);
    // The offer was accepted once, and the missing number is passed on to the peer as -1 as well.
    ASSERT_EQ(peerOf(*call).accepts.size(), 1u);
    EXPECT_EQ(peerOf(*call).accepts[0].remoteNumber, QStringLiteral("-1"));
    EXPECT_EQ(peerOf(*call).candidates.size(), 1u);
    // The answer leaves only after the peer has a local description, which the message must carry.
    ASSERT_TRUE(waitForSent("telnyx_rtc.answer", 1));
    EXPECT_EQ(server.receivedWithMethod(QStringLiteral("telnyx_rtc.answer"))[0]["params"]["sdp"],
              FakeMediaPeer::kLocalSdp.toStdString());
}

// The socket vanishes mid-call; the client logs in again with the same session and the server
// re-attaches the call, which takes over from the old one on the same id.
TEST_F(CallFlows, NetworkLossReattachesTheCall) {
    server.setReattachOnLogin(true);
    server.setRegistrationMode(telsim::RegistrationMode::shortcut);
    connectAndRegister();
    auto call = placeCall();
    ASSERT_TRUE(waitForEvent("telnyx_rtc.answer"));
    // Set before the loss so that the new call can show it took the setting over.
    call->enableSpeakerPhone();
    // Stays usable after the loss because the test still holds the old call, which owns the peer.
    FakeMediaPeer& oldPeer = peerOf(*call);
    std::vector<std::shared_ptr<Call>> announced;
    // Installed after the call became current, so it records only the changes that the loss and
    // the return bring.
    client->callManager().onCurrentCallChanged = [&](const std::shared_ptr<Call>& current) {
        announced.push_back(current);
    };

    server.dropConnection();
    // The client must have noticed the loss before time moves on, or no retry would be pending for
    // the one second to set off.
    ASSERT_TRUE(waitForReconnecting());
    advance(seconds(1));
    ASSERT_TRUE(waitForEvent("telnyx_rtc.attach"));
    ASSERT_TRUE(waitForSent("telnyx_rtc.attach", 1));

    EXPECT_EQ(server.loginSessionIds(), (QStringList{client->sessionId(), client->sessionId()}));
    // The old peer is closed exactly once, though the call is both cut off and replaced.
    EXPECT_EQ(oldPeer.closedSessions, 1);
    auto attached = client->getCallOrNull(*call->callId);
    // Same id, new object: the old pointer no longer stands for the call.
    ASSERT_NE(attached, call);
    EXPECT_TRUE(attached->speakerPhoneEnabled());
    EXPECT_EQ(attached->callState, CallState::connecting);
    EXPECT_EQ(client->callManager().currentCall(), attached);
    ASSERT_FALSE(announced.empty());
    // Only the last announcement is fixed; changes in between are allowed.
    EXPECT_EQ(announced.back(), attached);
    EXPECT_EQ(server.receivedWithMethod(QStringLiteral("telnyx_rtc.attach"))[0]["params"]["dialogParams"]["callID"],
              call->callId->toStdString());
}

}  // namespace
}  // namespace zelmo::ringlane::testing
