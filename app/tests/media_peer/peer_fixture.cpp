/*
 * Connects a client to a local sink instead of a real server and supplies tests with peers and
 * requests to run on it. SetUp opens the socket before a test begins, and time moves only through
 * `advance`. Both kinds of request use the same call id, so tests can match messages to it.
 */
#include "peer_fixture.h"

#include "ringlane/utils/logging/default_logger.h"
#include "testing/await.h"
#include "testing/event_loop.h"

namespace zelmo::ringlane::testing {

const QString PeerFixture::kCallId = QStringLiteral("3f0c8a52-1d5e-4b7a-9c36-0e2f4d5a6b71");

PeerFixture::PeerFixture() {
    engine::BinaryMessenger::link(app, platform);
}

void PeerFixture::SetUp() {
    // Installed before the client is built, so that its earliest lines are collected too.
    DefaultLogger::setOutput([this](LogLevel, const QString& line) { logs << line; });
    client = std::make_unique<TelnyxClient>(TxServerConfiguration::production(), clock);
    // Replaces the production address before connecting, which keeps the tests off the public
    // servers.
    client->socket().hostAddress = sink.url();
    client->socket().connect();
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return client->socket().isOpen(); }, 3000));
}

void PeerFixture::TearDown() {
    // The client goes first and its last messages are drained while the log is still collected.
    // The output is reset at the end because its callback holds this fixture.
    client.reset();
    zelmo::testing::drainEvents();
    DefaultLogger::setOutput({});
}

MediaPeerSettings PeerFixture::settings(bool trickleIce) const {
    MediaPeerSettings settings;
    settings.sessionId = QStringLiteral("client-session");
    settings.trickleIce = trickleIce;
    settings.providerIceHosts = {QStringLiteral("stun.provider.test"), QStringLiteral("turn.provider.test")};
    return settings;
}

std::unique_ptr<Peer> PeerFixture::makePeer(const MediaPeerSettings& settings) {
    // Needs the client, so it can be used only between SetUp and TearDown.
    return std::make_unique<Peer>(webRtc, client->socket(), *client, settings, clock);
}

MediaPeer::InviteRequest PeerFixture::inviteRequest() const {
    return MediaPeer::InviteRequest{QStringLiteral("Agent"), QStringLiteral("+15550100"), QStringLiteral("+15550199"),
                                    QStringLiteral("e30="), kCallId, QStringLiteral("client-session")};
}

MediaPeer::AcceptRequest PeerFixture::acceptRequest() const {
    IncomingInviteParams invite;
    invite.callID = kCallId;
    // The fake's own offer serves as the far end's description.
    invite.sdp = zelmo::testing::FakeWebRtcPlugin::kOfferSdp;
    invite.callerIdNumber = QStringLiteral("+15550199");
    return MediaPeer::AcceptRequest{QStringLiteral("+15550100"), QStringLiteral("+15550199"),
                                    QStringLiteral("{\"client_call_id\":\"c-1\"}"), kCallId, invite, false,
                                    std::nullopt};
}

void PeerFixture::invite(Peer& peer) {
    zelmo::testing::await(peer.invite(inviteRequest()));
}

void PeerFixture::accept(Peer& peer) {
    zelmo::testing::await(peer.accept(acceptRequest()));
}

void PeerFixture::advance(std::chrono::milliseconds by) {
    clock.advance(by);
    // Timers fired by the clock only queue their messages; without draining, a count taken right
    // afterwards would miss them.
    zelmo::testing::drainEvents();
}

}  // namespace zelmo::ringlane::testing
