/*
 * Runs real calls between two peer connections of one WebRTC plug-in and checks the events,
 * statistics and sound that result. A test opens peers, has them exchange offer and answer, and
 * then polls while ICE candidates are carried from one side to the other; without that polling no
 * candidate is passed on. Events from the plug-in collect in each `Peer`, and the checks read them
 * there or ask for fresh statistics. Sound comes from and goes to named devices of a PulseAudio
 * server, so these tests first require that service.
 */
#include "engine/binary_messenger.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "engine_testing/channel_outcome.h"
#include "engine_testing/desktop_services.h"
#include "engine_testing/sound_probe.h"
#include "plugins/webrtc_plugin.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QCborArray>
#include <QCborMap>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

using namespace zelmo;

namespace {

using engine::testing::SoundProbe;

// One end of a call, with the ids the plug-in issued for it. The event listener holds a reference
// to this object, so it has to stay in place once connected; `subscription` is the last member and
// is therefore destroyed before the list it feeds. `relayed` is the index of the first event whose
// candidate has not been looked at yet, which works because `events` is only appended to.
struct Peer {
    QString id;
    QString streamId;
    QString trackId;
    QList<QCborMap> events;
    qsizetype relayed = 0;
    std::unique_ptr<engine::EventSubscription> subscription;

    // An empty `state` matches an event of that type whatever its state, including types that
    // carry none.
    bool saw(const QString& type, const QString& state = {}) const {
        return std::any_of(events.begin(), events.end(), [&](const QCborMap& event) {
            return event.value(QStringLiteral("type")).toString() == type &&
                   (state.isEmpty() || event.value(QStringLiteral("state")).toString() == state);
        });
    }
    // Gives the first match, or -1 if there is none. Searching for null finds only events that
    // carry an explicit null candidate: a missing key reads as undefined, which is a different
    // CBOR value.
    qsizetype indexOf(const QString& type, const QCborValue& candidate) const {
        for (qsizetype i = 0; i < events.size(); ++i) {
            if (events[i].value(QStringLiteral("type")).toString() == type && events[i].value(QStringLiteral("candidate")) == candidate) {
                return i;
            }
        }
        return -1;
    }
};

// Turns off the processing that would bend a pure tone, for peers whose sound level is to be
// measured.
QCborMap noProcessing() {
    return {{QStringLiteral("echoCancellation"), false}, {QStringLiteral("noiseSuppression"), false}, {QStringLiteral("autoGainControl"), false}};
}

// Works on a copy of the arguments, so the same map can be reused for several calls, as the table
// of late calls does.
QCborMap withPc(const Peer& peer, QCborMap arguments = {}) {
    arguments.insert(QStringLiteral("peerConnectionId"), peer.id);
    return arguments;
}

// Returns the first report of the given type. If there is none the map is empty, and numbers read
// from it come out as 0, so a polling condition such as `packetsReceived > 0` simply stays false
// until the report appears.
QCborMap report(const QCborValue& stats, const QString& type) {
    for (const QCborValue& entry : stats[QStringLiteral("reports")].toArray()) {
        if (entry[QStringLiteral("type")].toString() == type) {
            return entry.toMap();
        }
    }
    return {};
}

class WebRtcCallTest : public ::testing::Test {
protected:
    WebRtcCallTest() { engine::BinaryMessenger::link(app, platform); }

    // The client stays alive in this frame until the answer has arrived.
    engine::testing::Outcome call(const QString& method, const QCborValue& arguments = {}) {
        engine::MethodChannel client(app, QStringLiteral("zelmo/webrtc"));
        QCoro::Task<QCborValue> pending = client.invokeMethod(method, arguments);
        return zelmo::testing::await(engine::testing::capture(std::move(pending)));
    }
    // A failed call is recorded as a test failure, but the test goes on with an undefined value,
    // since a function that returns a value can't use a fatal assertion. Callers that can't
    // continue without the result have to assert on it themselves, as `connect` does with the id.
    QCborValue ok(const QString& method, const QCborValue& arguments = {}) {
        const auto outcome = call(method, arguments);
        EXPECT_TRUE(outcome.ok()) << method.toStdString() << ": " << outcome.errorCode().toStdString() << " "
                                  << (outcome.error ? outcome.error->message().toStdString() : std::string());
        return outcome.value;
    }

    // A connection that only receives, its events recorded from the start.
    void connect(Peer& peer) {
        peer.id = ok(QStringLiteral("createPeerConnection"),
                     QCborMap{{QStringLiteral("configuration"), QCborMap{{QStringLiteral("iceServers"), QCborArray()}}},
                              {QStringLiteral("constraints"), QCborMap{{QStringLiteral("mandatory"), QCborMap()}}}})[QStringLiteral("peerConnectionId")]
                      .toString();
        ASSERT_FALSE(peer.id.isEmpty());
        // Each connection has its own event channel, named after its id, so listening can only
        // start once the id is known. It starts before anything else is asked of the connection.
        // The channel object is local; the subscription kept in the peer carries on without it.
        engine::EventChannel events(app, QStringLiteral("zelmo/webrtc/events/") + peer.id);
        peer.subscription = events.listen({}, [&peer](const QCborValue& event) { peer.events << event.toMap(); });
    }

    // A connection sending a freshly captured stream.
    void open(Peer& peer, const QCborValue& audio) {
        // A fatal assertion only leaves the function it stands in, so this wrapper is needed here,
        // and in the tests, to stop when `connect` or `open` has failed.
        ASSERT_NO_FATAL_FAILURE(connect(peer));
        const QCborValue media = ok(QStringLiteral("getUserMedia"),
                                    QCborMap{{QStringLiteral("constraints"), QCborMap{{QStringLiteral("audio"), audio}, {QStringLiteral("video"), false}}}});
        peer.streamId = media[QStringLiteral("streamId")].toString();
        peer.trackId = media[QStringLiteral("tracks")][0][QStringLiteral("id")].toString();
        // The stream is added before any negotiation, so that the offer or answer made later
        // covers it.
        ok(QStringLiteral("addStream"), withPc(peer, {{QStringLiteral("streamId"), peer.streamId}}));
    }

    // Hands the candidates each side announced so far to the other side.
    void relayCandidates(Peer& from, const Peer& to) {
        // The size is read again on each pass, because new events can be appended while `ok` waits
        // for its answer. Such an append may move the list's elements, so `candidate` is a copy
        // and `event` must not be used after the call.
        for (; from.relayed < from.events.size(); ++from.relayed) {
            const QCborMap& event = from.events[from.relayed];
            const QCborValue candidate = event.value(QStringLiteral("candidate"));
            // The null candidate that marks the end of gathering is no map and is not handed over.
            if (event.value(QStringLiteral("type")).toString() == QLatin1String("iceCandidate") && candidate.isMap()) {
                ok(QStringLiteral("addCandidate"), withPc(to, {{QStringLiteral("candidate"), candidate}}));
            }
        }
    }

    // `editOffer` changes the offer's text before either side sees it, as another endpoint's
    // offer would differ.
    void negotiate(Peer& offerer, Peer& answerer, const std::function<QString(QString)>& editOffer = {}) {
        // Follows the offer and answer order that WebRTC demands: each side sets its own
        // description as local before the other's answer can complete the exchange, and the answer
        // can only be created once the offer is set as remote. Candidates are not handled here;
        // they follow in `callUntil`.
        QCborMap offer = ok(QStringLiteral("createOffer"), withPc(offerer, {{QStringLiteral("constraints"), QCborMap()}})).toMap();
        ASSERT_EQ(offer[QStringLiteral("type")].toString(), QStringLiteral("offer"));
        // The edited text replaces the offer for both sides, so they still agree on what was
        // offered.
        if (editOffer) {
            offer[QStringLiteral("sdp")] = editOffer(offer[QStringLiteral("sdp")].toString());
        }
        ok(QStringLiteral("setLocalDescription"), withPc(offerer, {{QStringLiteral("description"), offer}}));
        ok(QStringLiteral("setRemoteDescription"), withPc(answerer, {{QStringLiteral("description"), offer}}));
        const QCborValue answer = ok(QStringLiteral("createAnswer"), withPc(answerer, {{QStringLiteral("constraints"), QCborMap()}}));
        ASSERT_EQ(answer[QStringLiteral("type")].toString(), QStringLiteral("answer"));
        ok(QStringLiteral("setLocalDescription"), withPc(answerer, {{QStringLiteral("description"), answer}}));
        ok(QStringLiteral("setRemoteDescription"), withPc(offerer, {{QStringLiteral("description"), answer}}));
        // Reading the description back shows that the offerer holds the answer's text unchanged.
        EXPECT_EQ(ok(QStringLiteral("getRemoteDescription"), withPc(offerer))[QStringLiteral("sdp")], answer[QStringLiteral("sdp")]);
    }

    // Relays candidates until `done` holds.
    bool callUntil(Peer& a, Peer& b, const std::function<bool()>& done, int timeoutMs) {
        // Candidates are relayed on each poll because they are announced bit by bit, also after
        // the descriptions are exchanged. Returns false if `done` has not held within the time
        // limit.
        return zelmo::testing::pumpUntil(
            [&] {
                relayCandidates(a, b);
                relayCandidates(b, a);
                return done();
            },
            timeoutMs);
    }

    // Asks for new statistics each time, so repeated calls show progress. The map is empty while
    // the peer receives no stream.
    QCborMap inbound(const Peer& peer) { return report(ok(QStringLiteral("getStats"), withPc(peer)), QStringLiteral("inbound-rtp")); }

    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    plugins::WebRtcPlugin plugin{platform};
};

// A peer that only receives still sends reports from a source of its own. That source carries no
// audio, so the sending side lists no received stream for it (nor its level), and the receiving
// side lists the one it hears.
TEST_F(WebRtcCallTest, ASourceThatOnlySendsReportsIsNoReceivedStream) {
    ZELMO_REQUIRE_SERVICE("PULSE_SERVER");
    // Plays a steady tone into the sink `vmic`, which is the sound the sender has to pick up. The
    // probe must stay in scope for as long as audio is needed.
    SoundProbe tone("audiotestsrc is-live=true wave=sine freq=440 volume=0.4 ! audio/x-raw,rate=48000,channels=1 ! pulsesink device=vmic");
    Peer sender;
    Peer listener;
    ASSERT_NO_FATAL_FAILURE(open(sender, noProcessing()));
    ASSERT_NO_FATAL_FAILURE(connect(listener));
    ASSERT_NO_FATAL_FAILURE(negotiate(sender, listener));

    // The listener's reports have reached the sender once it knows how they received its audio.
    ASSERT_TRUE(callUntil(sender, listener, [&] {
        // Both directions have to be seen before the lists are compared: reports going back to the
        // sender, and audio going to the listener. Checked any earlier, a missing entry would
        // prove nothing.
        return !report(ok(QStringLiteral("getStats"), withPc(sender)), QStringLiteral("remote-inbound-rtp")).isEmpty() &&
               inbound(listener).value(QStringLiteral("packetsReceived")).toInteger() > 0;
    }, 6000));
    for (const QCborValue& entry : ok(QStringLiteral("getStats"), withPc(sender))[QStringLiteral("reports")].toArray()) {
        const QString type = entry[QStringLiteral("type")].toString();
        EXPECT_NE(type, QStringLiteral("inbound-rtp")) << entry.toDiagnosticNotation().toStdString();
        EXPECT_NE(type, QStringLiteral("remote-outbound-rtp")) << entry.toDiagnosticNotation().toStdString();
    }
    const QCborArray heard = ok(QStringLiteral("getStats"), withPc(listener))[QStringLiteral("reports")].toArray();
    // Exactly one: none would mean the audio is not listed, and two would mean that a source
    // without audio is counted as well.
    EXPECT_EQ(std::count_if(heard.begin(), heard.end(),
                            [](const QCborValue& entry) { return entry[QStringLiteral("type")].toString() == QLatin1String("inbound-rtp"); }),
              1);
}

TEST_F(WebRtcCallTest, CallCarriesAudioBothWaysAndADisabledTrackFallsSilent) {
    ZELMO_REQUIRE_SERVICE("PULSE_SERVER");
    SoundProbe tone("audiotestsrc is-live=true wave=sine freq=440 volume=0.4 ! audio/x-raw,rate=48000,channels=1 ! pulsesink device=vmic");
    // Listens to the monitor of the output device, so it measures what the plug-in really plays
    // and not what its statistics claim.
    SoundProbe speaker("pulsesrc device=vspeaker.monitor ! level post-messages=true ! fakesink");
    Peer a;
    Peer b;
    // a runs echo cancellation, noise suppression and gain control, which bend a pure tone; b
    // sends it untouched.
    ASSERT_NO_FATAL_FAILURE(open(a, true));
    ASSERT_NO_FATAL_FAILURE(open(b, noProcessing()));

    QElapsedTimer clock;
    clock.start();
    ASSERT_NO_FATAL_FAILURE(negotiate(a, b));
    ASSERT_TRUE(callUntil(a, b, [&] { return a.saw(QStringLiteral("remoteAudioStarted")) && b.saw(QStringLiteral("remoteAudioStarted")); }, 5000));
    // The elapsed time is printed for information; the only limit on it is the 5 seconds given to
    // the wait above.
    std::printf("[ figure ] negotiation to first remote audio on both sides: %lld ms\n", static_cast<long long>(clock.elapsed()));

    for (Peer* peer : {&a, &b}) {
        EXPECT_TRUE(peer->saw(QStringLiteral("connectionState"), QStringLiteral("connected")));
        EXPECT_TRUE(peer->saw(QStringLiteral("signalingState"), QStringLiteral("stable")));
        EXPECT_TRUE(peer->saw(QStringLiteral("addStream")));
    }
    // Both sides hear the tone: bytes arrive, the measured levels rise well above silence and the
    // speaker plays it.
    double levelAtA = 0;
    double levelAtB = 0;
    double played = 0;
    // Each poll keeps the highest level so far, so the conditions need not be met at the same
    // instant: 0.06 at a in one poll and 0.03 at b in a later one are enough. The bar at b is
    // lower, 0.02 against 0.05, as it hears the tone that a's processing has bent.
    ASSERT_TRUE(callUntil(a, b, [&] {
        const QCborMap atA = inbound(a);
        const QCborMap atB = inbound(b);
        levelAtA = std::max(levelAtA, atA.value(QStringLiteral("audioLevel")).toDouble());
        levelAtB = std::max(levelAtB, atB.value(QStringLiteral("audioLevel")).toDouble());
        played = std::max(played, speaker.peak());
        return atA.value(QStringLiteral("bytesReceived")).toInteger() > 0 && atB.value(QStringLiteral("packetsReceived")).toInteger() > 0 &&
               levelAtA > 0.05 && levelAtB > 0.02 && played > 0.05;
    }, 6000)) << "level at a " << levelAtA << ", at b " << levelAtB << ", played " << played << ", packets at a "
              << inbound(a).value(QStringLiteral("packetsReceived")).toInteger() << ", at b "
              << inbound(b).value(QStringLiteral("packetsReceived")).toInteger();

    // One snapshot serves the checks of a's reports below, so that ids in one report can be looked
    // up in another.
    const QCborValue stats = ok(QStringLiteral("getStats"), withPc(a));
    const QCborMap in = report(stats, QStringLiteral("inbound-rtp"));
    // (packetsLost is not listed: webrtcbin leaves it out until it has counted.)
    for (const char* field : {"id", "timestamp", "ssrc", "kind", "packetsReceived", "jitter", "bytesReceived", "audioLevel",
                              "totalAudioEnergy", "totalSamplesDuration", "codecId", "transportId"}) {
        EXPECT_TRUE(in.contains(QLatin1String(field))) << "inbound-rtp." << field;
    }
    // The sender reports what it sent (that it did is shown by what b received above; its own counts
    // can trail behind on a loaded machine).
    const QCborMap out = report(stats, QStringLiteral("outbound-rtp"));
    for (const char* field : {"id", "timestamp", "ssrc", "kind", "packetsSent", "bytesSent", "codecId"}) {
        EXPECT_TRUE(out.contains(QLatin1String(field))) << "outbound-rtp." << field;
    }
    // The level of what b captures (sampled: the sound server may drop a moment of capture, and on a
    // loaded machine take a few seconds to deliver it again).
    EXPECT_TRUE(callUntil(a, b, [&] {
        return report(ok(QStringLiteral("getStats"), withPc(b)), QStringLiteral("media-source")).value(QStringLiteral("audioLevel")).toDouble() > 0.05;
    }, 6000));
    EXPECT_EQ(report(stats, QStringLiteral("codec")).value(QStringLiteral("mimeType")).toString(), QStringLiteral("audio/opus"));
    const QCborMap pair = report(stats, QStringLiteral("candidate-pair"));
    EXPECT_TRUE(pair.contains(QStringLiteral("localCandidateId")) && pair.contains(QStringLiteral("remoteCandidateId")));
    EXPECT_TRUE(pair.value(QStringLiteral("selected")).toBool());
    // The local candidate is one that this side announced.
    const QCborMap local = report(stats, QStringLiteral("local-candidate"));
    // The pair only names its candidates by id; this ties it to the local candidate whose port is
    // used next.
    EXPECT_EQ(pair.value(QStringLiteral("localCandidateId")), local.value(QStringLiteral("id")));
    const QString port = QString::number(local.value(QStringLiteral("port")).toInteger());
    EXPECT_TRUE(std::any_of(a.events.begin(), a.events.end(), [&](const QCborMap& event) {
        return event.value(QStringLiteral("candidate"))[QStringLiteral("candidate")].toString().contains(QLatin1Char(' ') + port + QLatin1Char(' '));
    })) << "local port " << port.toStdString();

    // The end of gathering comes once, before the gathering state says complete; audio may flow before
    // gathering has ended.
    const auto endOfGathering = [&a] { return a.indexOf(QStringLiteral("iceCandidate"), QCborValue(QCborValue::Null)); };
    // Waits for the event after the null candidate as well: if that stands at index 7, the list
    // must hold at least 9 entries before index 8 can be read. The index is searched for again on
    // each poll, as it is -1 until the event has come.
    EXPECT_TRUE(callUntil(a, b, [&] { return endOfGathering() >= 0 && a.events.size() > endOfGathering() + 1; }, 5000));
    const qsizetype endOfCandidates = endOfGathering();
    // The wait above does not stop the test when it runs out, so these two checks guard the list
    // access that follows.
    ASSERT_GE(endOfCandidates, 0);
    ASSERT_GT(a.events.size(), endOfCandidates + 1);
    EXPECT_EQ(a.events[endOfCandidates + 1].value(QStringLiteral("state")).toString(), QStringLiteral("complete"));

    ok(QStringLiteral("mediaStreamTrackSetEnabled"), QCborMap{{QStringLiteral("trackId"), b.trackId}, {QStringLiteral("enabled"), false}});
    // Counted after b's track is disabled, so any growth comes from packets that arrived later.
    // Only what b sends should fall silent; a's audio to b goes on.
    const qint64 receivedAtB = inbound(b).value(QStringLiteral("packetsReceived")).toInteger();
    EXPECT_TRUE(callUntil(a, b, [&] { return inbound(a).value(QStringLiteral("audioLevel")).toDouble() < 0.01; }, 3000));
    EXPECT_GT(inbound(b).value(QStringLiteral("packetsReceived")).toInteger(), receivedAtB) << "the other direction still carries audio";

    // Closing mid-call, with media and callbacks in flight: nothing more reaches the closed side.
    ok(QStringLiteral("closePeerConnection"), withPc(a));
    // The count is taken once the close has been answered. The wait that follows has a condition
    // that never holds, so it keeps delivering events for its full 300 ms and a late one would
    // show up.
    const qsizetype eventsAtClose = a.events.size();
    zelmo::testing::pumpUntil([] { return false; }, 300);
    EXPECT_EQ(a.events.size(), eventsAtClose);
    EXPECT_TRUE(ok(QStringLiteral("getStats"), withPc(a))[QStringLiteral("reports")].toArray().isEmpty());
}

TEST_F(WebRtcCallTest, AnswererSendsOpusUnderTheOfferersPayloadNumber) {
    ZELMO_REQUIRE_SERVICE("PULSE_SERVER");
    SoundProbe tone("audiotestsrc is-live=true wave=sine freq=440 volume=0.4 ! audio/x-raw,rate=48000,channels=1 ! pulsesink device=vmic");
    Peer a;
    Peer b;
    ASSERT_NO_FATAL_FAILURE(open(a, noProcessing()));
    ASSERT_NO_FATAL_FAILURE(open(b, noProcessing()));
    // Another endpoint's offer numbers Opus differently; the offerer here then expects that number.
    ASSERT_NO_FATAL_FAILURE(negotiate(a, b, [](QString sdp) {
        // The word boundaries limit the change to 111 standing alone: `rtpmap:111 opus` becomes
        // `rtpmap:109 opus`, while a longer number that contains 111 stays as it is.
        static const QRegularExpression payload(QStringLiteral("\\b111\\b"));
        return sdp.replace(payload, QStringLiteral("109"));
    }));
    // The level is read at a, the offerer, so this holds only if b sends its audio in a form that
    // a accepts under the changed number.
    EXPECT_TRUE(callUntil(a, b, [&] { return inbound(a).value(QStringLiteral("audioLevel")).toDouble() > 0.05; }, 5000))
        << "the answerer's audio did not arrive";
}

TEST_F(WebRtcCallTest, ClosedConnectionAnswersNullAndFallsQuiet) {
    ZELMO_REQUIRE_SERVICE("PULSE_SERVER");
    Peer a;
    ASSERT_NO_FATAL_FAILURE(open(a, true));

    // A call still waiting on webrtcbin when the connection closes answers null.
    engine::MethodChannel client(app, QStringLiteral("zelmo/webrtc"));
    // Both calls are started but not awaited, so they are still open when the close is sent after
    // them. `client` has to outlive them.
    QCoro::Task<QCborValue> offering = client.invokeMethod(QStringLiteral("createOffer"), withPc(a, {{QStringLiteral("constraints"), QCborMap()}}));
    QCoro::Task<QCborValue> statsPending = client.invokeMethod(QStringLiteral("getStats"), withPc(a));
    ok(QStringLiteral("closePeerConnection"), withPc(a));
    const auto offered = zelmo::testing::await(engine::testing::capture(std::move(offering)));
    // Being overtaken by the close is a success with null, so a caller that hangs up needs no
    // error handling for its open calls.
    EXPECT_TRUE(offered.ok());
    EXPECT_TRUE(offered.value.isNull());
    const auto stats = zelmo::testing::await(engine::testing::capture(std::move(statsPending)));
    EXPECT_TRUE(stats.value[QStringLiteral("reports")].toArray().isEmpty());

    const qsizetype eventsAtClose = a.events.size();
    const QCborMap offer{{QStringLiteral("type"), QStringLiteral("offer")}, {QStringLiteral("sdp"), QStringLiteral("v=0")}};
    // The connection id is left out of the rows and added by `withPc`. Closing and disposing come
    // last, and both must accept a connection that is already closed.
    const struct {
        const char* method;
        QCborMap arguments;
    } lateCalls[] = {
        {"createOffer", {}},
        {"createAnswer", {}},
        {"setLocalDescription", {{QStringLiteral("description"), offer}}},
        {"setRemoteDescription", {{QStringLiteral("description"), offer}}},
        {"getLocalDescription", {}},
        {"getRemoteDescription", {}},
        {"addCandidate", {{QStringLiteral("candidate"), QCborMap{{QStringLiteral("candidate"), QStringLiteral("candidate:1 1 udp 1 10.0.0.1 9 typ host")}}}}},
        {"addStream", {{QStringLiteral("streamId"), a.streamId}}},
        {"removeStream", {{QStringLiteral("streamId"), a.streamId}}},
        {"closePeerConnection", {}},
        {"disposePeerConnection", {}},
    };
    for (const auto& late : lateCalls) {
        const auto outcome = call(QString::fromUtf8(late.method), withPc(a, late.arguments));
        EXPECT_TRUE(outcome.ok() && outcome.value.isNull()) << late.method << " " << outcome.errorCode().toStdString();
    }
    // Statistics are the exception to null: the answer keeps its shape with an empty list, even
    // after the connection was disposed in the last row above.
    EXPECT_EQ(ok(QStringLiteral("getStats"), withPc(a)), QCborValue(QCborMap{{QStringLiteral("reports"), QCborArray()}}));
    zelmo::testing::pumpUntil([] { return false; }, 300);
    EXPECT_EQ(a.events.size(), eventsAtClose);

    // An id that was never issued is an error, which sets it apart from that of a closed
    // connection.
    EXPECT_EQ(call(QStringLiteral("createOffer"), QCborMap{{QStringLiteral("peerConnectionId"), QStringLiteral("never-issued")}}).errorCode(),
              QStringLiteral("no_connection"));
}

TEST_F(WebRtcCallTest, UnusableDescriptionsAreRefused) {
    ZELMO_REQUIRE_SERVICE("PULSE_SERVER");
    Peer a;
    ASSERT_NO_FATAL_FAILURE(open(a, true));
    // A genuine offer, so that in the last two rows only the type is at fault. It is never set as
    // the local description, so the connection is still waiting for its first offer when the
    // answer arrives.
    const QString offer = ok(QStringLiteral("createOffer"), withPc(a, {{QStringLiteral("constraints"), QCborMap()}}))[QStringLiteral("sdp")].toString();
    const struct {
        const char* why;
        QString type;
        QString sdp;
    } cases[] = {
        {"not SDP", QStringLiteral("offer"), QStringLiteral("hello")},
        {"no media", QStringLiteral("offer"), QStringLiteral("v=0\r\no=- 1 1 IN IP4 0.0.0.0\r\ns=-\r\nt=0 0\r\n")},
        {"unknown type", QStringLiteral("bogus"), offer},
        // Well formed, but an answer while nothing was offered: webrtcbin refuses it.
        {"answer out of turn", QStringLiteral("answer"), offer},
    };
    // All rows use the same connection, so a refused description must leave it able to judge the
    // next one.
    for (const auto& c : cases) {
        const QCborMap description{{QStringLiteral("type"), c.type}, {QStringLiteral("sdp"), c.sdp}};
        EXPECT_EQ(call(QStringLiteral("setRemoteDescription"), withPc(a, {{QStringLiteral("description"), description}})).errorCode(),
                  QStringLiteral("bad_description"))
            << c.why;
    }
}

TEST_F(WebRtcCallTest, DevicesAreTheSoundServersInputsAndOutputs) {
    ZELMO_REQUIRE_SERVICE("PULSE_SERVER");
    QStringList inputs;
    QStringList outputs;
    // The default device is marked with a star, which lets one string check both name and default:
    // `virtmic*` is found only if that input is present and flagged.
    for (const QCborValue& device : ok(QStringLiteral("enumerateDevices"))[QStringLiteral("devices")].toArray()) {
        const QString id = device[QStringLiteral("deviceId")].toString();
        const bool input = device[QStringLiteral("kind")].toString() == QLatin1String("audioinput");
        (input ? inputs : outputs) << id + (device[QStringLiteral("isDefault")].toBool() ? QStringLiteral("*") : QString());
    }
    EXPECT_TRUE(inputs.contains(QStringLiteral("virtmic*"))) << inputs.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(outputs.contains(QStringLiteral("vspeaker*"))) << outputs.join(QLatin1Char(',')).toStdString();
    // PulseAudio offers the monitor of each output as a source too, such as `vspeaker.monitor`;
    // these must not be listed as microphones.
    EXPECT_FALSE(inputs.join(QLatin1Char(',')).contains(QStringLiteral("monitor")));

    const struct {
        const char* method;
        const char* deviceId;
        const char* error;
    } selections[] = {
        {"selectAudioInput", "virtmic", ""},
        {"selectAudioOutput", "vspeaker", ""},
        {"selectAudioInput", "no-such-device", "no_device"},
        {"selectAudioInput", "vspeaker", "no_device"},
        {"selectAudioOutput", "virtmic", "no_device"},
    };
    // An empty error code stands for success. The last two rows use ids that do exist but belong
    // to the other direction, so the kind of a device is checked along with its name.
    for (const auto& s : selections) {
        EXPECT_EQ(call(QString::fromUtf8(s.method), QCborMap{{QStringLiteral("deviceId"), QString::fromUtf8(s.deviceId)}}).errorCode(),
                  QString::fromUtf8(s.error))
            << s.method << " " << s.deviceId;
    }
    // Asking for video fails the whole request, even though the audio half could be met alone.
    EXPECT_EQ(call(QStringLiteral("getUserMedia"),
                   QCborMap{{QStringLiteral("constraints"), QCborMap{{QStringLiteral("audio"), true}, {QStringLiteral("video"), true}}}})
                  .errorCode(),
              QStringLiteral("unsupported"));
}

}  // namespace
