/*
 * Checks the WebRTC client against the method channel it speaks. Two linked messengers join the
 * client to a fake plug-in: a call crosses over, is recorded and answered, and `await` hands the
 * result back to the test. Events go the other way, emitted by the plug-in and turned into signals
 * and state on the connection. Arguments are mostly compared as whole maps, so an extra or
 * misspelt key fails too.
 */
#include "fake_webrtc_plugin.h"

#include "platform/rtc_value_codec.h"
#include "platform/webrtc_client.h"
#include "testing/await.h"

#include <gtest/gtest.h>

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::FakeWebRtcPlugin;

namespace {

class WebRtcClientTest : public ::testing::Test {
protected:
    // The body runs after all members are built, so the fake and the client already hold their
    // messengers when the two are linked.
    WebRtcClientTest() { engine::BinaryMessenger::link(app, platform); }

    // Takes the latest call, which lets a test repeat a method. The method must have been called
    // at least once, since `back()` on an empty list is undefined.
    QCborMap lastArguments(const QString& method) const { return plugin.callsTo(method).back().arguments; }
    std::shared_ptr<RtcPeerConnection> connect() {
        return await(client.createPeerConnection(Json{{"iceServers", Json::array()}}, Json::object()));
    }

    // The messengers come first because the plug-in and the client are built on them; members are
    // destroyed in reverse, so both users go before what they use.
    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    FakeWebRtcPlugin plugin{platform};
    WebRtcClient client{app};
};

TEST_F(WebRtcClientTest, DevicesAndOutputFollowTheChannelContract) {
    plugin.devices = QCborArray{
        QCborMap{{QStringLiteral("deviceId"), QStringLiteral("alsa_input.usb")}, {QStringLiteral("label"), QStringLiteral("Headset")},
                 {QStringLiteral("kind"), QStringLiteral("audioinput")}, {QStringLiteral("isDefault"), true}},
        QCborMap{{QStringLiteral("deviceId"), QStringLiteral("vmic.sink")}, {QStringLiteral("label"), QStringLiteral("Speakers")},
                 {QStringLiteral("kind"), QStringLiteral("audiooutput")}, {QStringLiteral("isDefault"), false}}};
    // Comparing whole vectors also fixes the order of the devices and the conversion of each
    // field, including one default flag of either value.
    EXPECT_EQ(await(client.enumerateDevices()),
              (std::vector<RtcMediaDevice>{{QStringLiteral("alsa_input.usb"), QStringLiteral("Headset"), QStringLiteral("audioinput"), true},
                                           {QStringLiteral("vmic.sink"), QStringLiteral("Speakers"), QStringLiteral("audiooutput"), false}}));

    await(client.selectAudioInput(QStringLiteral("alsa_input.usb")));
    await(client.selectAudioOutput(QStringLiteral("vmic.sink")));
    await(client.setSpeakerphoneOn(true));
    EXPECT_EQ(lastArguments(QStringLiteral("selectAudioInput")), (QCborMap{{QStringLiteral("deviceId"), QStringLiteral("alsa_input.usb")}}));
    EXPECT_EQ(lastArguments(QStringLiteral("selectAudioOutput")), (QCborMap{{QStringLiteral("deviceId"), QStringLiteral("vmic.sink")}}));
    EXPECT_EQ(lastArguments(QStringLiteral("setSpeakerphoneOn")), (QCborMap{{QStringLiteral("enabled"), true}}));

    // Makes the fake refuse this one method, so the same call that succeeded above now has to
    // throw.
    plugin.failingMethod = QStringLiteral("selectAudioOutput");
    try {
        await(client.selectAudioOutput(QStringLiteral("gone")));
        // Without this line a client that swallowed the refusal would pass, since nothing in the
        // `catch` would run.
        FAIL() << "the plug-in's refusal must reach the caller";
    } catch (const engine::ChannelError& error) {
        EXPECT_EQ(error.code(), QStringLiteral("internal"));
    }
}

TEST_F(WebRtcClientTest, CaptureGivesAStreamWhoseTracksSwitchThroughThePlugin) {
    const std::shared_ptr<RtcMediaStream> stream =
        await(client.getUserMedia(Json{{"audio", true}, {"video", false}}));
    // The client wraps the caller's constraints under a `constraints` key instead of sending them
    // as the arguments themselves.
    EXPECT_EQ(toJson(lastArguments(QStringLiteral("getUserMedia"))), (Json{{"constraints", {{"audio", true}, {"video", false}}}}));
    EXPECT_EQ(stream->id(), QStringLiteral("local-1"));
    ASSERT_EQ(stream->audioTracks().size(), 1u);
    const auto track = stream->audioTracks().front();
    EXPECT_EQ(track->label(), QStringLiteral("Virtual microphone"));
    EXPECT_TRUE(track->enabled());

    await(track->setEnabled(false));
    // Reads the track object's own state: once `setEnabled` has been awaited, it must match what
    // the plug-in was told.
    EXPECT_FALSE(track->enabled());
    await(track->setVolume(0.5));
    await(track->stop());
    await(stream->dispose());
    // The commands were recorded as they ran, so they can still be checked after the stream is
    // disposed of. Track commands are addressed by track id, disposal by stream id.
    EXPECT_EQ(lastArguments(QStringLiteral("mediaStreamTrackSetEnabled")),
              (QCborMap{{QStringLiteral("trackId"), QStringLiteral("mic-1")}, {QStringLiteral("enabled"), false}}));
    EXPECT_EQ(lastArguments(QStringLiteral("mediaStreamTrackSetVolume")),
              (QCborMap{{QStringLiteral("trackId"), QStringLiteral("mic-1")}, {QStringLiteral("volume"), 0.5}}));
    EXPECT_EQ(lastArguments(QStringLiteral("mediaStreamTrackStop")), (QCborMap{{QStringLiteral("trackId"), QStringLiteral("mic-1")}}));
    EXPECT_EQ(lastArguments(QStringLiteral("mediaStreamDispose")), (QCborMap{{QStringLiteral("streamId"), QStringLiteral("local-1")}}));
}

TEST_F(WebRtcClientTest, ConnectionEventsBecomeSignalsAndReadableStates) {
    const std::shared_ptr<RtcPeerConnection> connection = connect();
    std::vector<RtcIceCandidate> candidates;
    int gatheringEnded = 0;
    int audioStarted = 0;
    std::vector<QString> added;
    // No receiver object is given, so these lambdas run directly inside the emitting call and
    // write to the locals above.
    QObject::connect(connection.get(), &RtcPeerConnection::iceCandidate, [&](const RtcIceCandidate& c) { candidates.push_back(c); });
    QObject::connect(connection.get(), &RtcPeerConnection::iceGatheringEnded, [&] { ++gatheringEnded; });
    QObject::connect(connection.get(), &RtcPeerConnection::remoteAudioStarted, [&] { ++audioStarted; });
    QObject::connect(connection.get(), &RtcPeerConnection::streamAdded,
                     [&](const std::shared_ptr<RtcMediaStream>& stream) { added.push_back(stream->id()); });
    const QString id = connection->id();

    ASSERT_TRUE(plugin.emitCandidate(id, QStringLiteral("candidate:1 1 udp 2122260223 192.0.2.10 54400 typ host")));
    // Null for both fields must arrive as `nullopt`. Turning them into an empty string and 0 would
    // be wrong, because 0 is a valid line index.
    ASSERT_TRUE(plugin.emitEvent(id, QCborMap{{QStringLiteral("type"), QStringLiteral("iceCandidate")},
                                              {QStringLiteral("candidate"), QCborMap{{QStringLiteral("candidate"), QStringLiteral("candidate:9")},
                                                                                     {QStringLiteral("sdpMid"), QCborValue(QCborValue::Null)},
                                                                                     {QStringLiteral("sdpMLineIndex"), QCborValue(QCborValue::Null)}}}}));
    // Must raise `iceGatheringEnded` alone; passed on as a candidate too, it would make the list
    // below 3 long instead of 2.
    ASSERT_TRUE(plugin.emitEndOfCandidates(id));
    ASSERT_TRUE(plugin.emitState(id, QStringLiteral("connectionState"), QStringLiteral("connected")));
    ASSERT_TRUE(plugin.emitState(id, QStringLiteral("iceConnectionState"), QStringLiteral("checking")));
    ASSERT_TRUE(plugin.emitState(id, QStringLiteral("signalingState"), QStringLiteral("have-local-offer")));
    // The track is described inside the `addStream` event, so the client can build the remote
    // stream without asking the plug-in again.
    const QCborMap remoteTrack{{QStringLiteral("id"), QStringLiteral("far-1")}, {QStringLiteral("kind"), QStringLiteral("audio")},
                               {QStringLiteral("label"), QStringLiteral("far")}, {QStringLiteral("enabled"), true}};
    ASSERT_TRUE(plugin.emitEvent(id, QCborMap{{QStringLiteral("type"), QStringLiteral("addStream")},
                                              {QStringLiteral("streamId"), QStringLiteral("remote-1")},
                                              {QStringLiteral("tracks"), QCborArray{remoteTrack}}}));
    ASSERT_TRUE(plugin.emitEvent(id, QCborMap{{QStringLiteral("type"), QStringLiteral("remoteAudioStarted")}}));

    ASSERT_EQ(candidates.size(), 2u);
    EXPECT_EQ(candidates[0], (RtcIceCandidate{QStringLiteral("candidate:1 1 udp 2122260223 192.0.2.10 54400 typ host"),
                                              QStringLiteral("0"), 0}));
    EXPECT_EQ(candidates[1], (RtcIceCandidate{QStringLiteral("candidate:9"), std::nullopt, std::nullopt}));
    EXPECT_EQ(gatheringEnded, 1);
    EXPECT_EQ(audioStarted, 1);
    EXPECT_EQ(connection->connectionState(), QStringLiteral("connected"));
    EXPECT_EQ(connection->iceConnectionState(), QStringLiteral("checking"));
    EXPECT_EQ(connection->signalingState(), QStringLiteral("have-local-offer"));
    EXPECT_EQ(added, std::vector<QString>{QStringLiteral("remote-1")});
    ASSERT_EQ(connection->remoteStreams().size(), 1u);
    EXPECT_EQ(connection->remoteStreams().front()->audioTracks().front()->id(), QStringLiteral("far-1"));

    // Removal names only the stream id, which has to match the one that `addStream` registered.
    ASSERT_TRUE(plugin.emitEvent(id, QCborMap{{QStringLiteral("type"), QStringLiteral("removeStream")},
                                              {QStringLiteral("streamId"), QStringLiteral("remote-1")}}));
    EXPECT_TRUE(connection->remoteStreams().empty());
}

TEST_F(WebRtcClientTest, StatisticsKeepTheirStandardFieldsAndStopOnceTheConnectionCloses) {
    const std::shared_ptr<RtcPeerConnection> connection = connect();
    // Mixes integers, fractions and text, so that a conversion forcing all values into one type
    // would show.
    plugin.statsReports = QCborArray{QCborMap{{QStringLiteral("id"), QStringLiteral("IT01A1")},
                                              {QStringLiteral("type"), QStringLiteral("inbound-rtp")},
                                              {QStringLiteral("timestamp"), 1700000000123.5},
                                              {QStringLiteral("kind"), QStringLiteral("audio")},
                                              {QStringLiteral("packetsReceived"), 120},
                                              {QStringLiteral("jitter"), 0.004}}};
    const ringlane::RtcStatsReport report = await(connection->getStats());
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].id, QStringLiteral("IT01A1"));
    EXPECT_EQ(report[0].type, QStringLiteral("inbound-rtp"));
    EXPECT_DOUBLE_EQ(report[0].timestampMs, 1700000000123.5);
    // `id`, `type` and `timestamp` move into fields of their own and no longer appear here; what
    // is left keeps its names.
    EXPECT_EQ(report[0].values, (Json{{"kind", "audio"}, {"packetsReceived", 120}, {"jitter", 0.004}}));
    // Needed on top of the comparison above, because JSON equality treats 120 and 120.0 as the
    // same number.
    EXPECT_TRUE(report[0].values["packetsReceived"].is_number_integer());

    await(connection->close());
    EXPECT_TRUE(connection->isClosed());
    EXPECT_TRUE(await(connection->getStats()).empty());
    // The count stays at 1: after closing, the client answers with an empty report by itself and
    // does not call the plug-in.
    EXPECT_EQ(plugin.countOf(QStringLiteral("getStats")), 1);
    EXPECT_EQ(lastArguments(QStringLiteral("closePeerConnection")),
              (QCborMap{{QStringLiteral("peerConnectionId"), connection->id()}}));
}

}  // namespace
