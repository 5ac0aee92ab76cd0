/*
 * Drives real peers against a fake WebRTC plug-in and a loopback signalling sink, and compares
 * what the engine was asked for with what went out to the far end. A test makes a peer, runs an
 * invite or an accept up to the wait for candidates, then emits candidates through the plug-in and
 * moves the manual clock. Plug-in calls collect in `plugin.calls`, frames in `sink.frames` and log
 * lines in `logs`; the loops that make several peers clear the records they count. Frames cross a
 * real socket, so a test waits for them before reading them, while timer effects are read straight
 * after `advance`.
 */
#include "peer_fixture.h"

#include "platform/rtc_value_codec.h"
#include "ringlane/model/default_config.h"
#include "testing/await.h"

#include <QRegularExpression>

using namespace zelmo;
using namespace zelmo::ringlane;
using namespace zelmo::ringlane::testing;
using zelmo::testing::FakeWebRtcPlugin;

namespace {

// The three candidates differ in their `typ`: host, server reflexive and relay. Their addresses
// come from the ranges reserved for documentation.
const QString kHostCandidate = QStringLiteral("candidate:1 1 udp 2122260223 192.0.2.10 54400 typ host");
const QString kSrflxCandidate =
    QStringLiteral("candidate:2 1 udp 1686052607 198.51.100.7 54400 typ srflx raddr 192.0.2.10 rport 54400");
// The settling test relies on the difference between this line and the host one: arriving at 250
// ms, the host candidate leaves the send at 300 ms, while this one moves it to 600 ms.
const QString kProviderRelayCandidate =
    QStringLiteral("candidate:3 1 udp 41885439 203.0.113.9 3478 typ relay raddr turn.provider.test rport 3478");
// Matched as a substring of the peer's log. If the peer's wording changes, this has to follow:
// checks that expect 0 lines would go on passing without testing anything.
const QString kEndOfCandidatesLog = QStringLiteral("Peer :: End of candidates sent and timer cleaned up");

// Uses the servers' own `toJson`, so the comparison proves that the servers reach the plug-in
// complete and in order, not what a single server's JSON looks like. Starting from `Json::array()`
// makes an empty list `[]` instead of null.
Json iceServersJson(const QList<TxIceServer>& servers) {
    Json list = Json::array();
    for (const TxIceServer& server : servers) {
        list.push_back(server.toJson());
    }
    return list;
}

class PeerNegotiationTest : public PeerFixture {};

TEST_F(PeerNegotiationTest, AsksTheEngineForTheConfiguredConnectionAndAnAudioOnlyMicrophone) {
    // One server without credentials and one with both, so the absent and the present optional
    // fields each take part in the comparison.
    const QList<TxIceServer> custom{
        TxIceServer{{QStringLiteral("stun:stun.example.test:3478")}, std::nullopt, std::nullopt},
        TxIceServer{{QStringLiteral("turn:turn.example.test:3478?transport=udp")}, QStringLiteral("agent"),
                    QStringLiteral("secret")}};
    // An empty `servers` list expects the production defaults, and absent `constraints` expect all
    // three audio flags to be on.
    struct Case {
        const char* name;
        QList<TxIceServer> servers;
        std::optional<AudioConstraints> constraints;
        Json expectedServers;
        Json expectedAudio;
    };
    const Case cases[] = {
        {"no servers, no constraints", {}, std::nullopt, iceServersJson(DefaultConfig::defaultProdIceServers()),
         Json{{"echoCancellation", true}, {"noiseSuppression", true}, {"autoGainControl", true}}},
        {"custom servers and flags", custom, AudioConstraints{false, true, false}, iceServersJson(custom),
         Json{{"echoCancellation", false}, {"noiseSuppression", true}, {"autoGainControl", false}}},
    };
    // Expected twice: once when the connection is created and again when the offer is made.
    const Json offerConstraints = Json::parse(
        R"({"mandatory": {"OfferToReceiveAudio": true, "OfferToReceiveVideo": false},
            "optional": [{"DtlsSrtpKeyAgreement": true}]})");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one plug-in. Without this the second case would count 2 connections,
        // and `front()` would return the first case's call.
        plugin.calls.clear();
        MediaPeerSettings peerSettings = settings(true);
        peerSettings.iceServers = c.servers;
        peerSettings.audioConstraints = c.constraints;
        const std::unique_ptr<Peer> peer = makePeer(peerSettings);
        invite(*peer);

        ASSERT_EQ(plugin.countOf(QStringLiteral("createPeerConnection")), 1);
        const QCborMap created = plugin.callsTo(QStringLiteral("createPeerConnection")).front().arguments;
        // Compares the whole object, so an additional configuration key fails as well. The
        // `addStream` call checked further down belongs to plan-b semantics.
        EXPECT_EQ(toJson(created.value(QStringLiteral("configuration"))),
                  (Json{{"iceServers", c.expectedServers}, {"sdpSemantics", "plan-b"}}));
        EXPECT_EQ(toJson(created.value(QStringLiteral("constraints"))), offerConstraints);
        const QCborMap offered = plugin.callsTo(QStringLiteral("createOffer")).front().arguments;
        EXPECT_EQ(toJson(offered.value(QStringLiteral("constraints"))), offerConstraints);

        ASSERT_EQ(plugin.countOf(QStringLiteral("getUserMedia")), 1);
        const QCborMap media = plugin.callsTo(QStringLiteral("getUserMedia")).front().arguments;
        EXPECT_EQ(toJson(media.value(QStringLiteral("constraints"))), (Json{{"audio", c.expectedAudio}, {"video", false}}));
        // The microphone stream is what the connection sends.
        const QCborMap added = plugin.callsTo(QStringLiteral("addStream")).front().arguments;
        EXPECT_EQ(added.value(QStringLiteral("streamId")).toString(), QStringLiteral("local-1"));
    }
}

// Two copies of the offer are compared: the signalled one must carry the trickle line, the one set
// on the connection must not.
TEST_F(PeerNegotiationTest, TrickleInviteAnnouncesTricklingWhileTheConnectionKeepsItsOwnText) {
    const std::unique_ptr<Peer> peer = makePeer(settings(true));
    invite(*peer);

    ASSERT_TRUE(sink.waitFor(QStringLiteral("telnyx_rtc.invite")));
    const Json params = sink.withMethod(QStringLiteral("telnyx_rtc.invite")).front()["params"];
    EXPECT_TRUE(params["trickle"].get<bool>());
    EXPECT_EQ(params["sessid"], "client-session");
    EXPECT_EQ(params["dialogParams"]["callID"], kCallId.toStdString());
    const QString sent = QString::fromStdString(params["sdp"].get<std::string>());
    // The line breaks on both sides demand a complete SDP line; the same words inside another line
    // would not match.
    EXPECT_TRUE(sent.contains(QStringLiteral("\r\na=ice-options:trickle\r\n")));
    const QCborMap local = plugin.callsTo(QStringLiteral("setLocalDescription")).front().arguments;
    // Equality with the fake's offer shows that the engine gets back exactly the text it produced.
    EXPECT_EQ(local.value(QStringLiteral("description"))[QStringLiteral("sdp")].toString(), FakeWebRtcPlugin::kOfferSdp);
}

// Timeline: candidates at 0 and 200 ms. The first wait would end at 500 ms, but the second
// candidate moves the end to 700 ms, so 699 ms still shows no announcement and 700 ms shows one.
TEST_F(PeerNegotiationTest, TrickledCallAnnouncesTheEndOfCandidatesHalfASecondAfterTheLast) {
    const std::unique_ptr<Peer> peer = makePeer(settings(true));
    invite(*peer);
    const QString pc = connectionId(*peer);

    ASSERT_TRUE(plugin.emitCandidate(pc, kHostCandidate));
    advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(plugin.emitCandidate(pc, kSrflxCandidate));
    advance(std::chrono::milliseconds(499));
    EXPECT_EQ(logLinesContaining(kEndOfCandidatesLog), 0) << "the second candidate restarts the wait";
    advance(std::chrono::milliseconds(1));
    EXPECT_EQ(logLinesContaining(kEndOfCandidatesLog), 1) << "700 ms";

    advance(std::chrono::milliseconds(200));
    // The wait has already ended, yet the engine's own signal is announced too, so an invite that
    // goes quiet before gathering ends logs the line twice.
    ASSERT_TRUE(plugin.emitEndOfCandidates(pc));
    EXPECT_EQ(logLinesContaining(kEndOfCandidatesLog), 2) << "the engine's end of gathering at 900 ms";

    // Only the end frames are waited for. The candidate frames are then read at once, which relies
    // on their having arrived ahead of them.
    ASSERT_TRUE(sink.waitFor(QStringLiteral("telnyx_rtc.endOfCandidates"), 2));
    const std::vector<Json> candidates = sink.withMethod(QStringLiteral("telnyx_rtc.candidate"));
    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[1]["params"]["candidate"], kSrflxCandidate.toStdString());
    EXPECT_EQ(candidates[1]["params"]["dialogParams"]["callID"], kCallId.toStdString());
    EXPECT_EQ(sink.withMethod(QStringLiteral("telnyx_rtc.endOfCandidates")).front()["params"]["dialogParams"]["callID"],
              kCallId.toStdString());
    // The peer's own candidates go out through signalling only; `addCandidate` is for those of the
    // far end.
    EXPECT_EQ(plugin.countOf(QStringLiteral("addCandidate")), 0);
}

// The candidate at 100 ms would end the wait at 600 ms, but gathering ends at 300 ms and is
// announced then. Moving on to 2300 ms passes the old deadline; a timer left running would make
// the count 2.
TEST_F(PeerNegotiationTest, EndOfGatheringBeforeTheWaitEndsCancelsIt) {
    const std::unique_ptr<Peer> peer = makePeer(settings(true));
    invite(*peer);
    const QString pc = connectionId(*peer);

    advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(plugin.emitCandidate(pc, kHostCandidate));
    advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(plugin.emitEndOfCandidates(pc));
    EXPECT_EQ(logLinesContaining(kEndOfCandidatesLog), 1);
    advance(std::chrono::milliseconds(2000));
    EXPECT_EQ(logLinesContaining(kEndOfCandidatesLog), 1);
}

// The half-second wait belongs to the invite side. Here 3000 ms of quiet after the last candidate
// announce nothing, and only the engine's signal does.
TEST_F(PeerNegotiationTest, AnsweredCallEndsItsCandidatesOnlyWhenGatheringEnds) {
    const std::unique_ptr<Peer> peer = makePeer(settings(true));
    accept(*peer);
    const QString pc = connectionId(*peer);

    ASSERT_TRUE(plugin.emitCandidate(pc, kHostCandidate));
    advance(std::chrono::milliseconds(200));
    ASSERT_TRUE(plugin.emitCandidate(pc, kSrflxCandidate));
    advance(std::chrono::milliseconds(3000));
    EXPECT_EQ(logLinesContaining(kEndOfCandidatesLog), 0);
    ASSERT_TRUE(plugin.emitEndOfCandidates(pc));
    EXPECT_EQ(logLinesContaining(kEndOfCandidatesLog), 1);
    ASSERT_TRUE(sink.waitFor(QStringLiteral("telnyx_rtc.candidate"), 2));
}

// Answer and attach take the same path through `accept` and differ in the method name of the
// frame, so one body checks both.
TEST_F(PeerNegotiationTest, AnswerAndAttachNameThePeersOwnSession) {
    for (const bool isAttach : {false, true}) {
        SCOPED_TRACE(isAttach ? "attach" : "answer");
        // Frames and calls of the previous round would otherwise be the ones `front()` returns.
        sink.frames.clear();
        plugin.calls.clear();
        const std::unique_ptr<Peer> peer = makePeer(settings(true));
        MediaPeer::AcceptRequest request = acceptRequest();
        request.isAttach = isAttach;
        request.answeredDeviceToken = QStringLiteral("device-token");
        zelmo::testing::await(peer->accept(request));

        // The far end's offer is applied before the answer is made.
        const QCborMap remote = plugin.callsTo(QStringLiteral("setRemoteDescription")).front().arguments;
        EXPECT_EQ(remote.value(QStringLiteral("description"))[QStringLiteral("type")].toString(), QStringLiteral("offer"));
        EXPECT_EQ(plugin.countOf(QStringLiteral("createAnswer")), 1);

        const QString method = isAttach ? QStringLiteral("telnyx_rtc.attach") : QStringLiteral("telnyx_rtc.answer");
        ASSERT_TRUE(sink.waitFor(method));
        const Json params = sink.withMethod(method).front()["params"];
        const QString sessid = QString::fromStdString(params["sessid"].get<std::string>());
        // An accepting peer signs with its own six-digit id, unlike an invite, whose `sessid` is
        // the client's session.
        EXPECT_EQ(sessid, peer->selfId());
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{6}$")).match(sessid).hasMatch()) << sessid.toStdString();
        EXPECT_EQ(params["answered_device_token"], "device-token");
        EXPECT_EQ(params["dialogParams"]["caller_id_number"], "+15550100");
        EXPECT_EQ(params["dialogParams"]["destination_number"], "+15550199");
        EXPECT_EQ(params["dialogParams"]["clientState"], "{\"client_call_id\":\"c-1\"}");
        EXPECT_TRUE(QString::fromStdString(params["sdp"].get<std::string>()).contains(QStringLiteral("a=ice-options:trickle")));
    }
}

// Without trickle ICE the complete description goes out at the first 300 ms check that finds 300 ms
// of quiet; candidates only count as progress, none is fed back to our own connection.
TEST_F(PeerNegotiationTest, WithoutTrickleTheDescriptionGoesOutOnceGatheringSettles) {
    // `sentAtMs` counts from the moment the invite or answer starts waiting. With the relay
    // candidate at 250 ms, the check at 300 ms finds only 50 ms of quiet and passes; the one at
    // 600 ms finds 350 ms and sends. The host candidate at 250 ms does not hold the send back, so
    // it still happens at 300 ms.
    struct Case {
        const char* name;
        bool answering;
        std::optional<QString> candidateAt250;
        int sentAtMs;
    };
    const Case cases[] = {
        {"invite, address candidates only", false, kHostCandidate, 300},
        {"invite, provider candidate at 250 ms", false, kProviderRelayCandidate, 600},
        {"answer, provider candidate at 250 ms", true, kProviderRelayCandidate, 600},
        {"answer, no candidate", true, std::nullopt, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.frames.clear();
        plugin.calls.clear();
        const std::unique_ptr<Peer> peer = makePeer(settings(false));
        c.answering ? accept(*peer) : invite(*peer);
        const QString pc = connectionId(*peer);

        advance(std::chrono::milliseconds(250));
        if (c.candidateAt250) {
            ASSERT_TRUE(plugin.emitCandidate(pc, *c.candidateAt250));
        }
        // Stops one millisecond short of the deadline: 49 ms more reach 299, or 349 ms more reach
        // 599. The single step after it then pins the exact moment.
        advance(std::chrono::milliseconds(c.sentAtMs - 250 - 1));
        // Reading the local description back from the engine marks the send, since only then does
        // it hold the gathered candidates.
        EXPECT_EQ(plugin.countOf(QStringLiteral("getLocalDescription")), 0);
        advance(std::chrono::milliseconds(1));
        EXPECT_EQ(plugin.countOf(QStringLiteral("getLocalDescription")), 1);

        const QString method = c.answering ? QStringLiteral("telnyx_rtc.answer") : QStringLiteral("telnyx_rtc.invite");
        ASSERT_TRUE(sink.waitFor(method));
        const Json params = sink.withMethod(method).front()["params"];
        EXPECT_FALSE(params["trickle"].get<bool>());
        EXPECT_EQ(QString::fromStdString(params["sdp"].get<std::string>()),
                  c.answering ? FakeWebRtcPlugin::kAnswerSdp : FakeWebRtcPlugin::kOfferSdp);
        EXPECT_EQ(plugin.countOf(QStringLiteral("addCandidate")), 0);
        EXPECT_TRUE(sink.withMethod(QStringLiteral("telnyx_rtc.candidate")).empty());
        // Another second covers at least three further 300 ms checks, none of which may send
        // again.
        advance(std::chrono::milliseconds(1000));
        EXPECT_EQ(plugin.countOf(QStringLiteral("getLocalDescription")), 1) << "sent once";
    }
}

// Follows three candidates: one before the session exists is dropped, one after the invite is held
// until the answer is applied, and one after that goes straight to the engine.
TEST_F(PeerNegotiationTest, RemoteCandidatesWaitForTheFarEndsDescription) {
    const std::unique_ptr<Peer> peer = makePeer(settings(true));
    peer->handleRemoteCandidate(kCallId, kHostCandidate, QStringLiteral("0"), 0);
    invite(*peer);
    peer->handleRemoteCandidate(kCallId, kSrflxCandidate, QStringLiteral("0"), 0);
    // Lets pending work run first, so that a count of 0 means the candidates were held back and
    // not merely that they are still on their way.
    zelmo::testing::drainEvents();
    EXPECT_EQ(plugin.countOf(QStringLiteral("addCandidate")), 0);

    // Applying the far end's answer releases the held candidate, hence exactly one call.
    zelmo::testing::await(peer->remoteSessionReceived(FakeWebRtcPlugin::kAnswerSdp));
    const std::vector<FakeWebRtcPlugin::Call> added = plugin.callsTo(QStringLiteral("addCandidate"));
    ASSERT_EQ(added.size(), 1u) << "one came before the session existed and was dropped";
    const QCborValue candidate = added.front().arguments.value(QStringLiteral("candidate"));
    EXPECT_EQ(candidate[QStringLiteral("candidate")].toString(), kSrflxCandidate);
    EXPECT_EQ(candidate[QStringLiteral("sdpMid")].toString(), QStringLiteral("0"));
    EXPECT_EQ(candidate[QStringLiteral("sdpMLineIndex")].toInteger(), 0);

    // With the description in place nothing is held any more, so the count goes from 1 to 2.
    peer->handleRemoteCandidate(kCallId, kProviderRelayCandidate, QStringLiteral("0"), 0);
    zelmo::testing::drainEvents();
    EXPECT_EQ(plugin.countOf(QStringLiteral("addCandidate")), 2);
}

// The client hands over the candidates it queued right after it starts answering, long before the
// connection exists: they wait for the far end's offer instead of being lost.
TEST_F(PeerNegotiationTest, CandidatesHandedOverWhileAnsweringWaitForTheOffer) {
    const std::unique_ptr<Peer> peer = makePeer(settings(true));
    // The task starts running at once and returns here at its first suspension, so the candidate
    // below arrives while the answer is still in progress. Awaiting it right here would miss that
    // moment.
    QCoro::Task<> answering = peer->accept(acceptRequest());
    peer->handleRemoteCandidate(kCallId, kSrflxCandidate, QStringLiteral("0"), 0);
    zelmo::testing::await(std::move(answering));

    ASSERT_EQ(plugin.countOf(QStringLiteral("addCandidate")), 1);
    const auto setRemote = std::find_if(plugin.calls.begin(), plugin.calls.end(), [](const auto& call) {
        return call.method == QLatin1String("setRemoteDescription");
    });
    const auto added = std::find_if(plugin.calls.begin(), plugin.calls.end(), [](const auto& call) {
        return call.method == QLatin1String("addCandidate");
    });
    // Iterators into the call list compare by position, so this checks the order of the calls. A
    // missing `setRemoteDescription` would give `end()` and fail as well.
    EXPECT_LT(setRemote, added);
}

}  // namespace
