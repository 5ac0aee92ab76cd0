#include "media_call_fixture.h"

#include "engine_testing/desktop_services.h"
#include "ringlane/peer/media_peer_factory.h"
#include "testing/await.h"

#include <QElapsedTimer>

#include <cmath>
#include <limits>

namespace zelmo::ringlane::testing {

const QString MediaCallFixture::kCallReportId = QStringLiteral("e2e-report-7");
const AudioConstraints MediaCallFixture::kPlainMicrophone{false, false, false};

MediaCallFixture::MediaCallFixture() {
    // Joins the two ends before SetUp builds the plug-in on one and the WebRTC client on the
    // other.
    engine::BinaryMessenger::link(app, platform);
}

void MediaCallFixture::SetUp() {
    // Comes before anything is built, because the tone and the meter below both open PulseAudio
    // devices.
    ZELMO_REQUIRE_SERVICE("PULSE_SERVER");
    ClientFixture::SetUp();
    plugin.emplace(platform);
    webRtc.emplace(app);
    // A sine at volume 0.4 has a mean power of 0.4² / 2 = 0.08 of full scale, about -11 dB, which
    // leaves ample room above a threshold such as -30 dB.
    microphoneTone.emplace("audiotestsrc is-live=true wave=sine freq=660 volume=0.4 ! audio/x-raw,rate=48000,channels=1 ! "
                       "pulsesink device=vmic");
    speakerMeter.emplace("pulsesrc device=vspeaker.monitor ! level post-messages=true ! fakesink");
    server.setMediaEnabled(true);
    server.setCallReportId(kCallReportId);
    client->setMediaPeerFactory(makeMediaPeerFactory(*webRtc, *client, clock));
    connect();
    ASSERT_TRUE(waitFor([&] { return client->callReportId() == kCallReportId; })) << "the client did not register";
}

void MediaCallFixture::TearDown() {
    // Calls still up close their media as the client goes; that finishes on the plug-in's side of
    // the messenger, which must still be there.
    client.reset();
    // Gives those closes 200 ms to get across before both ends of the messenger lose their users.
    settle(200);
    webRtc.reset();
    plugin.reset();
    ClientFixture::TearDown();
}

std::shared_ptr<Call> MediaCallFixture::placeCall(const AudioConstraints& microphone) {
    auto call = client->newInvite(QStringLiteral("Agent"), QStringLiteral("+15550100"), QStringLiteral("+15550199"),
                                  QStringLiteral(R"({"client_call_id":"e2e-1"})"), microphone);
    // Changes made inside newInvite itself come too early for the list.
    recordStates(*call);
    return call;
}

std::shared_ptr<Call> MediaCallFixture::answerInboundCall(const AudioConstraints& microphone) {
    const QString callId = server.placeInboundCallWithMedia(QStringLiteral("+15550142"));
    std::optional<IncomingInviteParams> invite;
    // Each poll scans the events from the start, so an invite that came before the wait is found
    // too. The call id keeps an earlier call's invite from matching.
    const bool invited = waitFor([&] {
        for (const TelnyxMessage& event : events) {
            if (event.socketMethod == QLatin1String("telnyx_rtc.invite") && event.message.inviteParams &&
                event.message.inviteParams->callID == callId) {
                invite = event.message.inviteParams;
            }
        }
        return invite.has_value();
    });
    EXPECT_TRUE(invited) << "no invite with media reached the client";
    // A failed EXPECT does not leave the method, and a fatal assertion cannot be used where a
    // value is returned, so callers get null and must check for it.
    if (!invited) {
        return nullptr;
    }
    AcceptCallOptions options;
    options.audioConstraints = microphone;
    auto call = client->acceptCall(*invite, QStringLiteral("Agent"), QStringLiteral("+15550100"), QStringLiteral("State"), options);
    recordStates(*call);
    // Without trickle ICE the answer waits for a quiet stretch on the client's clock; let that clock
    // run while the real candidates come in.
    const bool answered = waitFor([&] {
        clock.advance(std::chrono::milliseconds(20));
        return !server.calls().at(callId).localSdp.isEmpty();
    });
    EXPECT_TRUE(answered) << "the client sent no answer";
    return call;
}

// Call it once per call: a second time would wrap the first recorder and list each change twice.
void MediaCallFixture::recordStates(Call& call) {
    // Keeps the callback the call manager installed, so held calls are still followed.
    call.callHandler.onCallStateChanged = [this, previous = call.callHandler.onCallStateChanged](CallState state) {
        // Stored before the earlier callback runs, so a further change made by that callback is
        // listed after this one.
        states.push_back(state);
        if (previous) {
            previous(state);
        }
    };
}

// Looks at the current state only; one that comes and goes between two polls is missed here but
// kept in `states`.
bool MediaCallFixture::waitForState(const Call& call, CallState state, int timeoutMs) {
    return waitFor([&] { return call.callState == state; }, timeoutMs);
}

bool MediaCallFixture::waitForRemoteAudio(const Call& call) {
    // The signal can be connected only once the connection exists. Only audio that starts after
    // that counts, so call this soon after placing the call.
    if (!waitFor([&] { return call.peer && call.peer->peerConnection(); })) {
        return false;
    }
    bool started = false;
    const QMetaObject::Connection connection =
        QObject::connect(call.peer->peerConnection().get(), &RtcPeerConnection::remoteAudioStarted, [&] { started = true; });
    const bool arrived = waitFor([&] { return started; }, 8000);
    // The lambda writes to a local variable, so it must be cut off before returning, after a
    // timeout as well.
    QObject::disconnect(connection);
    return arrived;
}

std::optional<double> MediaCallFixture::standInLevelDb(const Call& call, int windows) {
    const telsim::SimMediaPeer* media = standInMedia(call);
    if (!media) {
        return std::nullopt;
    }
    // Both totals are noted first, so that sound from before this call stays out of the mean.
    const double energy = media->receivedEnergy();
    const int received = media->receivedWindows();
    // Windows come every 50 ms of audio; a loaded machine may take several times longer.
    if (!waitFor([&] { return media->receivedWindows() >= received + windows; }, windows * 50 * 6 + 2000)) {
        return std::nullopt;
    }
    // Divides by the windows that really came, which may be more than were asked for. Six windows
    // adding up to 0.48 give 0.08, about -11 dB. `windows` must be at least 1, or the divisor can
    // be zero.
    const double mean = (media->receivedEnergy() - energy) / (media->receivedWindows() - received);
    // The logarithm of zero is avoided by hand; minus infinity still compares as quieter than any
    // finite threshold.
    return mean > 0 ? 10 * std::log10(mean) : -std::numeric_limits<double>::infinity();
}

bool MediaCallFixture::waitForStandInLevel(const Call& call, bool louder, double db, int timeoutMs) {
    QElapsedTimer elapsed;
    elapsed.start();
    // The time is checked only between measurements. One of 4 windows may wait 4 * 50 * 6 + 2000 =
    // 3200 ms, so the whole can overrun `timeoutMs` by about that much.
    while (elapsed.elapsed() < timeoutMs) {
        const std::optional<double> level = standInLevelDb(call, 4);
        if (!level) {
            return false;
        }
        if (louder ? *level > db : *level < db) {
            return true;
        }
    }
    return false;
}

Json MediaCallFixture::inboundRtp(const Call& call) {
    // Holds its own share of the connection, since the event loop runs during the await below and
    // the peer could let go of it.
    const std::shared_ptr<RtcPeerConnection> connection = call.peer ? call.peer->peerConnection() : nullptr;
    if (!connection) {
        return Json::object();
    }
    QCoro::Task<RtcStatsReport> reading = connection->getStats();
    const RtcStatsReport report = zelmo::testing::await(std::move(reading));
    for (const RtcStats& stats : report) {
        if (stats.type == QLatin1String("inbound-rtp")) {
            return stats.values;
        }
    }
    return Json::object();
}

double MediaCallFixture::loudestInboundLevel(const Call& call, int ms) {
    double loudest = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms) {
        // A missing connection or level counts as 0, so a result of 0 does not tell silence from
        // absent statistics.
        loudest = std::max(loudest, inboundRtp(call).value("audioLevel", 0.0));
        settle(20);
    }
    return loudest;
}

double MediaCallFixture::loudestOnSpeaker(int ms) {
    speakerMeter->peak();  // what played before
    double loudest = 0;
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < ms) {
        settle(20);
        loudest = std::max(loudest, speakerMeter->peak());
    }
    return loudest;
}

}  // namespace zelmo::ringlane::testing
