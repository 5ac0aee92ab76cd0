/*
 * Builds and drives, in one process, the surroundings a softphone controller needs. SetUp()
 * readies the server and the preferences, start() builds the container, and the helpers that read
 * state or connect work only after that. Sockets move when the event loop is pumped and the
 * controller's timers when the manual clock is, so advance() alternates between the two. dial()
 * and ring() return the server's id for a call, which lets a test act as the far end.
 */
#include "softphone_fixture.h"

#include "shared/providers/app_clock_provider.h"
#include "shared/providers/assets_folder_provider.h"
#include "shared/providers/audio_player_factory_provider.h"
#include "shared/providers/preferences_store_provider.h"
#include "shared/providers/telephony_server_provider.h"
#include "shared/providers/webrtc_client_provider.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QElapsedTimer>

namespace zelmo::testing {

const QString SoftphoneFixture::kAgentNumber = QStringLiteral("+12125550111");

SoftphoneFixture::SoftphoneFixture() {
    // Joins the two ends, so that what the clients send on `app` reaches the fakes listening on
    // `platform`.
    engine::BinaryMessenger::link(app, platform);
}

void SoftphoneFixture::SetUp() {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(server.listen());
    server.setClock(clock);
    // Only the token held at this point is registered; a test that changes it later gets its login
    // refused.
    server.acceptToken(repository->credentials.token);
    preferences = std::make_unique<PreferencesStore>(folder.filePath(QStringLiteral("preferences.ini")));
}

void SoftphoneFixture::TearDown() {
    // The container holds pointers to the clock, the clients and the preferences, so it goes
    // first. Draining then runs what is still queued while those members exist.
    container.reset();
    drainEvents();
}

Profile SoftphoneFixture::agent(AgentPresence presence) {
    Profile::Fields fields;
    fields.id = QStringLiteral("00000000-0000-4000-8000-000000000111");
    fields.fullName = QStringLiteral("Alex Agent");
    fields.role = AppRole::agent;
    fields.presence = presence;
    // ring() addresses its calls to this same credential id and to kAgentNumber, so change them
    // together.
    fields.telnyxCredentialId = QStringLiteral("cred-agent");
    fields.assignedNumberId = QStringLiteral("number-agent");
    fields.phoneNumber = kAgentNumber;
    return Profile(fields);
}

void SoftphoneFixture::start(const Profile& profile) {
    ringlane::TxServerConfiguration stand_in;
    stand_in.host = QStringLiteral("127.0.0.1");
    stand_in.port = signallingPort != 0 ? signallingPort : server.port();
    stand_in.secure = false;
    std::vector<state::Override> overrides{
        state::overrideWithValue(appClockProvider, &clock),
        state::overrideWithValue(webRtcClientProvider, &webRtc),
        state::overrideWithValue(preferencesStoreProvider, preferences.get()),
        state::overrideWithValue(telephonyServerProvider, stand_in),
        state::overrideWithValue(assetsFolderProvider, QStringLiteral(ZELMO_TONE_ASSETS)),
        state::overrideWithValue(audioPlayerFactoryProvider,
                                 AudioPlayerFactory([this] { return std::make_unique<AudioPlayerClient>(app); })),
        state::overrideWithValue(softphoneRepositoryProvider, std::shared_ptr<SoftphoneRepository>(repository)),
        state::overrideWithValue(authRepositoryProvider, std::shared_ptr<AuthRepository>(presence)),
        state::overrideWith(sessionControllerProvider, [profile] { return std::make_shared<TestSession>(profile); })};
    // Read once per start(): overrides added later take effect only with the next container.
    overrides.insert(overrides.end(), extraOverrides.begin(), extraOverrides.end());
    container = std::make_unique<state::ProviderContainer>(std::move(overrides));
    // The value is not needed; the read makes the container build the controller now instead of at
    // a test's first look.
    state();
}

void SoftphoneFixture::connectReady() {
    await(controller().connect());
    // A failed ASSERT in a helper leaves only the helper: the calling test is marked failed but
    // carries on.
    ASSERT_TRUE(waitFor([&] { return state().status() == SoftphoneStatus::registered; })) << state().status().label().toStdString();
}

bool SoftphoneFixture::waitFor(const std::function<bool()>& done, int timeoutMs) {
    return pumpUntil(done, timeoutMs);
}

void SoftphoneFixture::settle(int ms) {
    QElapsedTimer timer;
    timer.start();
    // Waits in real time while the manual clock stands still. The extra 100 ms leaves the elapsed
    // check, not the timeout, to end the wait.
    pumpUntil([&] { return timer.elapsed() >= ms; }, ms + 100);
}

void SoftphoneFixture::advance(std::chrono::milliseconds by) {
    // In steps, so that socket traffic a timer causes is handled before the next timer's turn.
    constexpr std::chrono::milliseconds kStep{1000};
    while (by.count() > 0) {
        // For 2500 ms the steps are 1000, 1000 and 500, each followed by a short pump. Zero skips
        // the loop and only settles.
        const auto step = std::min(by, kStep);
        clock.advance(step);
        by -= step;
        settle(2);
    }
    settle();
}

QString SoftphoneFixture::dial(const QString& number) {
    await(controller().dial(number));
    // The server files calls under its own ids, so the new call is found by the client's id. On a
    // timeout the result is empty and the test is marked failed.
    const QString clientCallId = state().call() ? state().call()->clientCallId() : QString();
    QString placed;
    EXPECT_TRUE(waitFor([&] {
        for (const auto& [id, call] : server.calls()) {
            if (call.clientCallId == clientCallId) {
                placed = id;
            }
        }
        return !placed.isEmpty();
    }));
    return placed;
}

QString SoftphoneFixture::ring(const QString& from, bool shown) {
    const QString callId = server.placeInbound({from, kAgentNumber, QStringLiteral("cred-agent"), false, FakeWebRtcPlugin::kOfferSdp});
    // Pass false when the controller is not meant to show the call, since waiting would then run
    // into the timeout.
    if (shown) {
        EXPECT_TRUE(waitFor([&] { return state().incoming().has_value(); }));
    }
    return callId;
}

QString SoftphoneFixture::callLogId() const {
    // Builds the id from the number of registrations so far in both directions: after one outbound
    // and one inbound it ends in 2. Ask only once the call in question has been registered.
    return repository->callLogPrefix + QString::number(repository->countOf(QStringLiteral("registerOutboundIntent")) +
                                                      repository->countOf(QStringLiteral("registerInboundInvitation")));
}

Json SoftphoneFixture::errorFrame(qint64 code, const QString& message) {
    Json error = Json::object();
    error["code"] = code;
    error["message"] = message.toStdString();
    Json frame = Json::object();
    frame["jsonrpc"] = "2.0";
    frame["id"] = "e-1";
    frame["error"] = error;
    return frame;
}

}  // namespace zelmo::testing
