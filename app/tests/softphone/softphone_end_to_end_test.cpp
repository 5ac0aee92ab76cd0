/*
 * Takes one outbound call through the softphone controller against a running backend and a
 * separate signalling process. SetUp() signs in as the agent, loads that user's profile and builds
 * the container from it, so the order of its steps matters. The test then registers, dials and
 * hangs up, and reads the call log row from the database to see that the backend followed.
 */
#include "../media_peer/fake_webrtc_plugin.h"
#include "softphone_fixture.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"

#include "shared/providers/app_clock_provider.h"
#include "shared/providers/telephony_server_provider.h"
#include "shared/providers/webrtc_client_provider.h"

#include <QProcessEnvironment>

using namespace zelmo;
using zelmo::testing::await;
using zelmo::testing::pumpUntil;

namespace {

// The controller on the gateway's tokens and call functions and the stand-in process's signalling,
// with the plug-ins played by fakes.
class SoftphoneEndToEnd : public zelmo::testing::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        engine::BinaryMessenger::link(app, platform);
        const QString signalling = QProcessEnvironment::systemEnvironment().value(QStringLiteral("ZELMO_TELEPHONY_SIGNALLING_HOST"));
        // A failed ASSERT here leaves SetUp(), and GoogleTest then skips the test body but still
        // runs TearDown(), where resetting the empty container does nothing.
        ASSERT_FALSE(signalling.isEmpty()) << "ZELMO_TELEPHONY_SIGNALLING_HOST is not set";
        client = signedIn(QStringLiteral("agent"));
        const QString userId = client->auth().currentUserId().value_or(QString());
        const Json row = await(client->from(QStringLiteral("profiles"))
                                   .select(QString::fromLatin1(Profile::kSelectColumns))
                                   .eq(QStringLiteral("id"), userId)
                                   .single());
        const Profile profile = Profile::fromMap(row);
        ringlane::TxServerConfiguration server;
        // The variable has the form host:port, so "sim:9000" gives host "sim" and port 9000.
        // Without a colon the second section is empty and toInt() gives 0.
        server.host = signalling.section(u':', 0, 0);
        server.port = signalling.section(u':', 1, 1).toInt();
        server.secure = false;
        // The container receives plain pointers to `webRtc` and `client`, so both have to outlive
        // it.
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            state::overrideWithValue(webRtcClientProvider, &webRtc),
            state::overrideWithValue(telephonyServerProvider, server),
            state::overrideWithValue(supabaseClientProvider, client.get()),
            state::overrideWithValue(authRepositoryProvider, std::shared_ptr<AuthRepository>(presence)),
            state::overrideWith(sessionControllerProvider, [profile] { return std::make_shared<zelmo::testing::TestSession>(profile); })});
    }
    void TearDown() override {
        container.reset();
        zelmo::testing::drainEvents();
    }
    SoftphoneController& controller() { return container->notifier(softphoneControllerProvider); }
    SoftphoneState state() { return container->read(softphoneControllerProvider); }
    // Queries the row anew on each call, which lets pumpUntil() poll it until the backend has
    // caught up.
    QString rowStatus(const QString& callLogId) {
        const Json row = await(client->from(QStringLiteral("call_logs")).select(QStringLiteral("status")).eq(QStringLiteral("id"), callLogId).single());
        return QString::fromStdString(row.value("status", std::string()));
    }

    // Order matters: the messengers come before the fakes and clients built on them, and the
    // container comes last so that it is destroyed first.
    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    zelmo::testing::FakeWebRtcPlugin webRtcPlugin{platform};
    WebRtcClient webRtc{app};
    std::shared_ptr<zelmo::testing::PresenceRecorder> presence = std::make_shared<zelmo::testing::PresenceRecorder>();
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<state::ProviderContainer> container;
};

TEST_F(SoftphoneEndToEnd, RegistersOnAMintedTokenAndClosesTheCallLogOfAnUnansweredCall) {
    await(controller().connect());
    // The end of connect() does not yet mean that the server has registered the client, so the
    // status is polled.
    ASSERT_TRUE(pumpUntil([&] { return state().status() == SoftphoneStatus::registered; }, 10000))
        << state().errorMessage().value_or(QString()).toStdString();
    EXPECT_EQ(state().callerIdNumber(), QStringLiteral("+12125550111"));

    await(controller().dial(QStringLiteral("+12125550101")));
    // Kept aside because the row is still read after hangup(), when the state need not hold the
    // call any more.
    const QString callLogId = state().call()->callLogId().value_or(QString());
    ASSERT_FALSE(callLogId.isEmpty());
    // dial() was given only a number, so the name has to come from a lookup.
    EXPECT_EQ(state().call()->contactName(), QStringLiteral("Ada Answers"));
    // The fake plug-in's canned description carries no media the stand-in can answer, so the call
    // rings; the agent gives up and the row closes as cancelled.
    EXPECT_TRUE(pumpUntil([&] { return rowStatus(callLogId) == QLatin1String("ringing"); }, 10000)) << rowStatus(callLogId).toStdString();
    await(controller().hangup());
    EXPECT_TRUE(pumpUntil([&] { return rowStatus(callLogId) == QLatin1String("canceled"); }, 10000)) << rowStatus(callLogId).toStdString();
    // Exactly two writes are expected: busy for the call, then one more once it is over.
    ASSERT_EQ(presence->written.size(), 2u);
    EXPECT_EQ(presence->written.front(), AgentPresence::busy);
}

}  // namespace
