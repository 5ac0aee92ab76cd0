/*
 * Exercises the client together with its neighbours: calls with fake media peers, latency
 * tracking, stored push metadata and connectivity reports. The fixture adds a preferences store, a
 * peer factory and a list of latency metrics to the basic client. Placing a call makes the fake
 * peer send its invite through the client's socket, the server answers, and the outcome is read
 * from the recorded events. Push metadata goes through static functions, so the store is installed
 * before a test and removed after it.
 */
#include "client_fixture.h"
#include "engine/binary_messenger.h"
#include "engine/event_channel.h"
#include "engine/event_sink.h"
#include "fake_media_peer.h"
#include "platform/connectivity_client.h"
#include "platform/preferences_store.h"
#include "ringlane/utils/preferences_storage.h"
#include "testing/await.h"

#include <QCborArray>
#include <QTemporaryDir>

namespace zelmo::ringlane::testing {
namespace {

using std::chrono::seconds;

// A client whose calls get fake peers that send their own invites, and push metadata kept in a
// preferences file of the test's own.
class ClientPaths : public ClientFixture {
protected:
    void SetUp() override {
        ClientFixture::SetUp();
        preferences = std::make_shared<PreferencesStore>(folder.filePath(QStringLiteral("prefs.ini")));
        PreferencesStorage::setStore(preferences);
        client->setMediaPeerFactory([](TxSocket& socket, const MediaPeerSettings& settings) {
            // The peer's callback holds the socket by reference, so a peer must not send once that
            // socket is gone.
            return std::make_unique<FakeMediaPeer>([&socket](const QString& text) { socket.send(text); },
                                                   settings.sessionId);
        });
        client->latencyTracker().onMetrics = [this](const LatencyMetrics& metrics) { latencies.push_back(metrics); };
    }
    void TearDown() override {
        // The client is destroyed while the store is still installed; the store is taken away
        // afterwards so that the next test does not inherit it.
        ClientFixture::TearDown();
        PreferencesStorage::setStore(nullptr);
    }
    std::shared_ptr<Call> placeCall() {
        return client->newInvite(QStringLiteral("Agent"), QStringLiteral("+15550100"), QStringLiteral("+15550199"),
                                 QStringLiteral("{}"), AudioConstraints{});
    }
    std::size_t eventCount(const char* method) const {
        // Counts from the start of the test, so a check for 1 also shows that no earlier event of
        // that kind came.
        return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [&](const TelnyxMessage& event) {
            return event.socketMethod == QLatin1String(method);
        }));
    }
    // An absent key gives no value, while cleared metadata gives an empty text; the tests below
    // tell the two apart.
    std::optional<QString> stored() const { return preferences->string(PreferencesStorage::notificationKey); }
    static Json pushPayload() {
        return Json{{"message", "Incoming call"},
                    {"metadata", R"({"call_id":"c-9","caller_number":"+1555","voice_sdk_id":"sdk-1"})"}};
    }

    QTemporaryDir folder;
    std::shared_ptr<PreferencesStore> preferences;
    std::vector<LatencyMetrics> latencies;
};

TEST_F(ClientPaths, ReconnectedSessionAsksTheGatewayAgainAndGetsItsCallBack) {
    server.setReattachOnLogin(true);
    connect();
    ASSERT_TRUE(waitForReady());
    ASSERT_EQ(server.receivedWithMethod(QStringLiteral("telnyx_rtc.gatewayState")).size(), 1u);
    const auto call = placeCall();
    ASSERT_TRUE(waitFor([&] { return eventCount("telnyx_rtc.answer") == 1; }));

    // The first report is just the baseline. Losing the network then takes the connection down,
    // and its return starts the reconnection, which is due after one second.
    client->onConnectivityChanged({QStringLiteral("wifi")});
    client->onConnectivityChanged({QStringLiteral("none")});
    client->onConnectivityChanged({QStringLiteral("wifi")});
    advance(seconds(1));
    ASSERT_TRUE(waitForSent("login", 2));
    // The gateway is still registered for the client, yet the new socket asks again, and the server
    // answers by re-offering the live call.
    ASSERT_TRUE(waitForSent("telnyx_rtc.gatewayState", 2));
    ASSERT_TRUE(waitFor([&] { return eventCount("telnyx_rtc.attach") == 1; }));
    // The call is still found under its old id after the attach, and it is connecting again rather
    // than ended.
    EXPECT_EQ(client->getCallOrNull(*call->callId)->callState, CallState::connecting);
    settle();
    // The pause gives surplus requests time to arrive: two in total means one for each of the two
    // logins.
    EXPECT_EQ(server.receivedWithMethod(QStringLiteral("telnyx_rtc.gatewayState")).size(), 2u);
    EXPECT_EQ(readyEvents(), 2);
    EXPECT_TRUE(errors.empty());
}

TEST_F(ClientPaths, RegistrationAndCallSetupAreTimed) {
    connect();
    ASSERT_TRUE(waitForReady());
    // Registration reports its metrics once, by the time the client is ready.
    ASSERT_EQ(latencies.size(), 1u);
    EXPECT_TRUE(latencies[0].registrationLatency);
    for (const char* milestone : {"login_initiated", "socket_connected", "login_sent", "client_ready"}) {
        EXPECT_EQ(latencies[0].milestones.count(QString::fromLatin1(milestone)), 1u) << milestone;
    }

    const auto call = placeCall();
    ASSERT_TRUE(waitFor([&] { return eventCount("telnyx_rtc.answer") == 1; }));
    // Read while the call is still up, because the hang-up below ends its tracking.
    const auto metrics = client->latencyTracker().getCurrentCallMetrics(*call->callId);
    ASSERT_TRUE(metrics);
    EXPECT_TRUE(metrics->isOutbound);
    for (const char* milestone : {"call_initiated", "remote_side_ringing", "call_answered_by_remote", "remote_sdp_received"}) {
        EXPECT_EQ(metrics->milestones.count(QString::fromLatin1(milestone)), 1u) << milestone;
    }
    server.hangUp(*call->callId);
    ASSERT_TRUE(waitFor([&] { return eventCount("telnyx_rtc.bye") == 1; }));
    EXPECT_FALSE(client->latencyTracker().isTrackingCall(*call->callId));
    // The one entry is still that of the registration.
    EXPECT_EQ(latencies.size(), 1u);  // a cancelled call reports nothing
}

TEST_F(ClientPaths, PushMetadataIsStoredReadOnceAndClearedWithAnEmptyText) {
    TelnyxClient::setPushMetaData(pushPayload(), true, false);
    const auto first = zelmo::testing::await(TelnyxClient::getPushData());
    ASSERT_TRUE(first);
    // The metadata text is parsed into an object and the two flags are added to it: true and false
    // in the call above become isAnswer and isDecline.
    EXPECT_EQ(*first, Json::parse(R"({"call_id":"c-9","caller_number":"+1555","voice_sdk_id":"sdk-1",
                                      "isAnswer":true,"isDecline":false})"));
    EXPECT_EQ(stored(), QString());  // reading cleared it, and the key stays
    EXPECT_FALSE(zelmo::testing::await(TelnyxClient::getPushData()));

    // Metadata must be a text holding a JSON object. The first input is not JSON at all, the
    // second is valid JSON but an array; both throw before anything is written.
    EXPECT_THROW(TelnyxClient::setPushMetaData(Json{{"metadata", "not json"}}, false, true), std::exception);
    EXPECT_THROW(TelnyxClient::setPushMetaData(Json{{"metadata", "[1]"}}, false, true), std::exception);
    EXPECT_EQ(stored(), QString());

    TelnyxClient::setPushMetaData(pushPayload(), false, true);
    TelnyxClient::clearPushMetaData();
    EXPECT_EQ(stored(), QString());

    // Written straight to the store, since setPushMetaData would refuse such a text.
    preferences->setString(PreferencesStorage::notificationKey, QStringLiteral("{broken"));
    EXPECT_THROW(zelmo::testing::await(TelnyxClient::getPushData()), std::exception);
    EXPECT_EQ(stored(), QString());  // cleared before it failed
}

TEST_F(ClientPaths, AnsweringOrDisconnectingClearsStoredPushMetadata) {
    connect();
    ASSERT_TRUE(waitForReady());
    TelnyxClient::setPushMetaData(pushPayload(), false, false);
    const QString callId = server.placeInboundCall(QStringLiteral("+15550142"), QStringLiteral("v=0\r\n"));
    ASSERT_TRUE(waitFor([&] { return eventCount("telnyx_rtc.invite") == 1; }));
    // Shows that the arriving invite left the metadata alone, so the clearing checked below comes
    // from accepting the call.
    ASSERT_TRUE(stored() && !stored()->isEmpty());
    // The invite is the latest event at this point, so its parameters are taken from the back of
    // the list.
    client->acceptCall(*events.back().message.inviteParams, QStringLiteral("Agent"), QStringLiteral("+15550100"),
                       QStringLiteral("{}"));
    EXPECT_EQ(stored(), QString());

    TelnyxClient::setPushMetaData(pushPayload(), false, false);
    client->disconnect();
    EXPECT_EQ(stored(), QString());
    (void)callId;
}

TEST_F(ClientPaths, FollowsTheConnectivityMonitorItIsGiven) {
    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    // The two messengers stand for the two ends of a platform channel: the test plays the platform
    // side, and the connectivity client listens on the app side.
    engine::BinaryMessenger::link(app, platform);
    std::shared_ptr<engine::EventSink> sink;
    int listens = 0;
    engine::EventChannel channel(platform, QStringLiteral("zelmo/connectivity/events"));
    // Runs when a listener subscribes; the sink is kept for sending reports by hand, and the count
    // tells a new subscription from a continued one.
    channel.setStreamHandler([&](const QCborValue&, std::shared_ptr<engine::EventSink> newSink) {
        sink = std::move(newSink);
        ++listens;
    });
    ConnectivityClient connectivity(app);

    client->setConnectivityClient(&connectivity);
    connect();
    ASSERT_TRUE(waitForReady());
    // The subscription crosses the messengers through the event loop, so reports can be sent once
    // the sink has arrived.
    ASSERT_TRUE(waitFor([&] { return sink != nullptr; }));
    sink->success(QCborArray{QStringLiteral("wifi")});  // the baseline
    // A baseline report has no visible effect to wait for, so the test gives it time and checks
    // that the status stayed the same.
    settle();
    EXPECT_EQ(client->connectionStatus(), ConnectionStatus::clientReady);
    sink->success(QCborArray{QStringLiteral("none")});
    ASSERT_TRUE(waitFor([&] { return client->connectionStatus() == ConnectionStatus::disconnected; }));
    sink->success(QCborArray{QStringLiteral("wifi")});
    ASSERT_TRUE(waitForReconnecting());

    // After a disconnect the monitor is no longer followed, until the next connection.
    client->disconnect();
    sink->success(QCborArray{QStringLiteral("none")});
    // The sink still exists on the platform side, so a report can be sent even though the client
    // has stopped following.
    settle();
    EXPECT_EQ(listens, 1);
    connect();
    // Connecting again subscribes anew, although the connectivity client was set just once.
    ASSERT_TRUE(waitFor([&] { return listens == 2; }));
}

}  // namespace
}  // namespace zelmo::ringlane::testing
