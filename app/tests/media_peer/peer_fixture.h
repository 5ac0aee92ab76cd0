#pragma once

#include "base/manual_clock.h"
#include "engine/binary_messenger.h"
#include "fake_webrtc_plugin.h"
#include "platform/webrtc_client.h"
#include "ringlane/peer/peer.h"
#include "ringlane/telnyx_client.h"
#include "signalling_frame_sink.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace zelmo::ringlane::testing {

// Real peers on a manual clock: the plug-in is played by a fake channel handler, and the peers'
// signalling frames land in a loopback sink.
class PeerFixture : public ::testing::Test {
protected:
    static const QString kCallId;

    PeerFixture();
    void SetUp() override;
    void TearDown() override;

    MediaPeerSettings settings(bool trickleIce) const;
    std::unique_ptr<Peer> makePeer(const MediaPeerSettings& settings);
    MediaPeer::InviteRequest inviteRequest() const;
    MediaPeer::AcceptRequest acceptRequest() const;
    // Runs the invite or answer up to the point where it waits for candidates.
    void invite(Peer& peer);
    void accept(Peer& peer);

    // Moves the manual clock; channel replies and events go through on the way.
    void advance(std::chrono::milliseconds by);
    QString connectionId(const Peer& peer) const { return peer.peerConnection()->id(); }
    int logLinesContaining(const QString& text) const { return static_cast<int>(logs.filter(text).size()); }

    ManualClock clock;
    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    zelmo::testing::FakeWebRtcPlugin plugin{platform};
    WebRtcClient webRtc{app};
    zelmo::testing::SignallingFrameSink sink;
    std::unique_ptr<TelnyxClient> client;
    QStringList logs;
};

}  // namespace zelmo::ringlane::testing
