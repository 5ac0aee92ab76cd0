/*
 * Drives the listener that passes deep links to the auth client, with both ends in one process.
 * The fixture answers the method call for the starting link on the `platform` messenger and keeps
 * the event sink for later links, while the listener under test sits on `app`. A link's code
 * reaches the fake transport as an exchange request, whose handler records it in `codes` and
 * replies with a session. The tests therefore judge a link by the codes that arrive and the user
 * signed in.
 */
#include "core/data/session_link_listener.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"
#include "fake_transport.h"
#include "testing/event_loop.h"

#include "supabase/memory_session_store.h"
#include "supabase/supabase_client.h"

#include <gtest/gtest.h>

using namespace zelmo;
using zelmo::testing::pumpUntil;

namespace {

// The deep-links plug-in side, and an auth server that takes any code proven by the kept verifier.
class SessionLinkListenerTest : public ::testing::Test {
protected:
    SessionLinkListenerTest() {
        engine::BinaryMessenger::link(app, platform);
        methods.setMethodCallHandler([this](const engine::MethodCall&) -> QCoro::Task<QCborValue> {
            // Null stands for an app that was not started by a link. The value is read when the
            // call arrives, so a test sets `initialLink` before it starts the listener.
            co_return initialLink.isEmpty() ? QCborValue(QCborValue::Null) : QCborValue(initialLink);
        });
        events.setStreamHandler([this](const QCborValue&, std::shared_ptr<engine::EventSink> sink) { linkSink = sink; });
        transport->handler = [this](const supabase::HttpRequest& request) {
            const Json body = Json::parse(request.body.toStdString());
            codes.push_back(QString::fromStdString(body.value("auth_code", std::string())));
            return supabase::test::jsonReply(
                200, {{"access_token", "access"}, {"token_type", "bearer"}, {"expires_in", 3600},
                      {"expires_at", QDateTime::currentSecsSinceEpoch() + 3600}, {"refresh_token", "refresh"},
                      {"user", {{"id", "user-1"}}}});
        };
        supabase::ClientOptions options;
        // No refresh runs in the background, so the transport sees only requests the test causes.
        options.autoRefreshToken = false;
        options.sessionStore = std::make_shared<supabase::MemorySessionStore>();
        options.transport = transport;
        options.links = {.flow = supabase::AuthFlow::Pkce};
        client = std::make_unique<supabase::SupabaseClient>(QUrl(QStringLiteral("https://project.example")),
                                                            QStringLiteral("sb_publishable_x"), options);
    }

    // Both messengers come before the channels, which take `platform` in their initializers;
    // members are built in this order and destroyed in reverse.
    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    engine::MethodChannel methods{platform, QStringLiteral("zelmo/deep_links")};
    engine::EventChannel events{platform, QStringLiteral("zelmo/deep_links/events")};
    std::shared_ptr<engine::EventSink> linkSink;
    QString initialLink;
    std::shared_ptr<supabase::test::FakeTransport> transport = std::make_shared<supabase::test::FakeTransport>();
    std::unique_ptr<supabase::SupabaseClient> client;
    std::vector<QString> codes;
};

TEST_F(SessionLinkListenerTest, TheStartingLinkAndLaterOnesReachTheAuthAndABadOneIsSurvived) {
    // Prepares the PKCE flow before the link arrives, since a code can be exchanged only with the
    // verifier kept from its start. The same call comes again before the second code.
    QCoro::waitFor(client->auth().linkFlowFields());
    initialLink = QStringLiteral("zelmo://login-callback?code=first");
    SessionLinkListener listener(app, client->auth());
    QCoro::waitFor(listener.start());
    EXPECT_EQ(codes, std::vector<QString>{QStringLiteral("first")});
    EXPECT_EQ(client->auth().currentUserId(), QStringLiteral("user-1"));

    // The sink is set only once the listener's subscription has crossed the messengers; using it
    // earlier would dereference null.
    ASSERT_TRUE(pumpUntil([&] { return linkSink != nullptr; }));
    linkSink->success(QStringLiteral("zelmo://login-callback#error=access_denied&error_description=Link+expired"));
    linkSink->success(QStringLiteral("zelmo://contacts?id=3"));
    QCoro::waitFor(client->auth().linkFlowFields());
    linkSink->success(QStringLiteral("zelmo://login-callback?code=second"));
    // The count must be exactly two: "first" and "second". The error link and the contacts link
    // sent in between carry no login code and must not stop the listener.
    ASSERT_TRUE(pumpUntil([&] { return codes.size() == 2; }));
    EXPECT_EQ(codes.back(), QStringLiteral("second"));
}

TEST_F(SessionLinkListenerTest, NoPluginMeansNoLinksAndNoFailure) {
    // This messenger is linked to no other, so nobody answers for the plug-in, and start() must
    // still complete.
    engine::BinaryMessenger lonely;
    SessionLinkListener listener(lonely, client->auth());
    QCoro::waitFor(listener.start());
    EXPECT_TRUE(codes.empty());
}

}  // namespace
