#pragma once

#include "../media_peer/fake_webrtc_plugin.h"
#include "gated_softphone_repository.h"
#include "recording_audio_player.h"

#include "base/manual_clock.h"
#include "engine/binary_messenger.h"
#include "features/auth/application/session_controller.h"
#include "features/softphone/application/softphone_controller.h"
#include "platform/preferences_store.h"
#include "platform/webrtc_client.h"
#include "telephony_sim/signalling_server.h"

#include "state/provider_container.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace zelmo::testing {

// The signed-in session without the authentication service: active from the start with the given
// profile; presence writes go to the fake auth repository.
class TestSession final : public SessionController {
public:
    explicit TestSession(Profile profile) : m_profile(std::move(profile)) {}
    SessionState build(state::Ref&) override { return SessionState::active(m_profile); }
    void end() { setState(SessionState::signedOut()); }

private:
    Profile m_profile;
};

class PresenceRecorder final : public AuthRepository {
public:
    PresenceRecorder() : AuthRepository(nullptr) {}
    QCoro::Task<> setPresence(AgentPresence presence) override {
        written.push_back(presence);
        co_return;
    }
    std::vector<AgentPresence> written;
};

// The real controller on a manual clock and the real telephony client against the signalling
// stand-in in-process, with the WebRTC and audio-player plug-ins played by fakes, the backend by a
// gated fake repository and the session by a fixed profile.
class SoftphoneFixture : public ::testing::Test {
protected:
    static const QString kAgentNumber;

    SoftphoneFixture();
    void SetUp() override;
    void TearDown() override;

    static Profile agent(AgentPresence presence = AgentPresence::available);
    // Builds the container (the controller starts with it). Tests may change the fakes first.
    void start(const Profile& profile = agent());

    SoftphoneController& controller() { return container->notifier(softphoneControllerProvider); }
    SoftphoneState state() { return container->read(softphoneControllerProvider); }
    TestSession& session() { return static_cast<TestSession&>(container->notifier(sessionControllerProvider)); }

    // Connects and waits until the gateway registered the client.
    void connectReady();
    bool waitFor(const std::function<bool()>& done, int timeoutMs = 5000);
    void settle(int ms = 30);
    // Moves the manual clock, letting sockets and channels catch up on the way.
    void advance(std::chrono::milliseconds by);
    // Dials and waits until the stand-in has the call; gives its id there.
    QString dial(const QString& number);
    // An inbound call to the agent; waits until the controller shows it when `shown`.
    QString ring(const QString& from, bool shown = true);

    QString callLogId() const;
    // A JSON-RPC error frame from the server, as a socket error reaches the client.
    static Json errorFrame(qint64 code, const QString& message);

    ManualClock clock;
    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    FakeWebRtcPlugin webRtcPlugin{platform};
    RecordingAudioPlayer audio{platform};
    WebRtcClient webRtc{app};
    telsim::SignallingServer server;
    std::shared_ptr<GatedSoftphoneRepository> repository = std::make_shared<GatedSoftphoneRepository>(clock);
    std::shared_ptr<PresenceRecorder> presence = std::make_shared<PresenceRecorder>();
    QTemporaryDir folder;
    std::unique_ptr<PreferencesStore> preferences;
    // Set before start(): where the client connects instead of the stand-in's own port (a relay),
    // and providers to override besides the fixture's own.
    quint16 signallingPort = 0;
    std::vector<state::Override> extraOverrides;
    std::unique_ptr<state::ProviderContainer> container;
};

}  // namespace zelmo::testing
