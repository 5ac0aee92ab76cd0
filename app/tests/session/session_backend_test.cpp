#include "features/auth/application/session_controller.h"
#include "features/permissions/application/permission_providers.h"
#include "features/permissions/data/permissions_repository.h"
#include "main/marlinvox_app.h"
#include "shared/providers/signed_out_answer_watch.h"
#include "shared/providers/signed_out_answers.h"
#include "shared/providers/supabase_client_provider.h"
#include "shell/app_shell.h"
#include "shell/app_sidebar.h"
#include "shell/router/route_guard.h"
#include "shell/sidebar_tile.h"

#include "routing/router.h"
#include "supabase/memory_session_store.h"
#include "supabase/network_transport.h"
#include "supabase/supabase_client.h"
#include "supabase_testing/backend_test.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace zelmo;
using zelmo::testing::pumpUntil;

namespace {

// An agent's page whose overrides no other test writes or reads, so rows that a failed run leaves in
// the shared database mislead no other test.
const QString kRecordings = QStringLiteral("/recordings");

// The application's window on the local backend, its client sending through the watch that reports
// answers ending the session, and keeping its session where a second copy of the program can read it.
class SessionBackendTest : public zelmo::testing::BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        supabase::ClientOptions options;
        options.sessionStore = store;
        options.transport = std::make_shared<SignedOutAnswerWatch>(
            std::make_shared<supabase::NetworkTransport>(Clock::system()), answers);
        client = std::make_unique<supabase::SupabaseClient>(QUrl(m_url), m_key, options);
        container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
            state::overrideWithValue(supabaseClientProvider, client.get()),
            state::overrideWithValue(signedOutAnswersProvider, &answers),
        });
        app = std::make_unique<MarlinVoxApp>(*container);
        app->resize(1280, 800);
        app->show();
    }

    void TearDown() override {
        app.reset();
        container.reset();
        if (!HasFatalFailure() && !m_url.isEmpty()) {
            auto admin = signedIn(QStringLiteral("super_admin"));
            zelmo::testing::await(admin->from(QStringLiteral("feature_permissions")).remove().eq(QStringLiteral("route_path"), kRecordings).execute());
        }
    }

    QString location() const { return app->router().currentLocation().text(); }

    void signInAs(const QString& role) {
        ASSERT_TRUE(pumpUntil([&] { return location() == u"/login"; })) << location().toStdString();
        const zelmo::testing::Account who = account(role);
        zelmo::testing::await(container->notifier(sessionControllerProvider).signIn(who.email, who.password));
        const QString home = RouteGuard::homeFor(AppRole::fromWire(role));
        ASSERT_TRUE(pumpUntil([&] { return location() == home; })) << location().toStdString();
    }

    QStringList sidebarLabels() const {
        QStringList labels;
        if (const auto* shell = app->findChild<AppShell*>(); shell && shell->inlineSidebar()) {
            for (const SidebarTile* tile : shell->inlineSidebar()->tiles()) {
                labels << tile->item().label();
            }
        }
        return labels;
    }

    std::shared_ptr<supabase::MemorySessionStore> store = std::make_shared<supabase::MemorySessionStore>();
    SignedOutAnswers answers;
    std::unique_ptr<supabase::SupabaseClient> client;
    std::unique_ptr<state::ProviderContainer> container;
    std::unique_ptr<MarlinVoxApp> app;
};

// Another copy of the program on the same desk shares the stored session and signs out: this window
// learns of it at its next refresh and shows the sign-in page with a word on why.
TEST_F(SessionBackendTest, ASessionSignedOutElsewhereReturnsTheWindowToSignIn) {
    signInAs(QStringLiteral("agent"));
    auto otherCopy = newClient(store);
    zelmo::testing::await(otherCopy->auth().initialize());
    ASSERT_TRUE(otherCopy->auth().currentSession());
    zelmo::testing::await(otherCopy->auth().signOut());

    EXPECT_THROW(zelmo::testing::await(client->auth().refreshSession()), std::exception);
    ASSERT_TRUE(pumpUntil([&] { return location() == u"/login"; })) << location().toStdString();
    EXPECT_FALSE(container->read(sessionControllerProvider).isActive());
    EXPECT_EQ(container->read(sessionControllerProvider).message(), QStringLiteral("Your session has ended. Sign in again."));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(app->findChild<AppShell*>(), nullptr) << "no half-signed-in window";
}

// The overrides an agent works under are their session's: a page closed to agents before they sign
// in is closed to them at once (a load made while signed out saw no rows), and a super admin's change
// while they work reaches their sidebar and their guard without signing in again: the first change
// after the feed is live too, made once the load that going live started has ended.
TEST_F(SessionBackendTest, OverrideChangesReachASessionBeforeAndWhileItRuns) {
    auto superAdmin = signedIn(QStringLiteral("super_admin"));
    PermissionsRepository permissions(*superAdmin);
    zelmo::testing::await(permissions.setEnabled(false, AppRole::agent, kRecordings));

    signInAs(QStringLiteral("agent"));
    // The sidebar may show the built-in pages while the session's overrides are still on their way.
    ASSERT_TRUE(pumpUntil([&] {
        const auto overrides = container->read(featurePermissionsProvider);
        return sidebarLabels().contains(u"My Leads") && overrides.hasValue() && !overrides.isRefreshing();
    })) << sidebarLabels().join(u", ").toStdString();
    EXPECT_FALSE(sidebarLabels().contains(u"My Recordings"));
    app->router().go(kRecordings);
    EXPECT_EQ(location(), u"/");
    ASSERT_TRUE(pumpUntil([&] {
        const auto overrides = container->read(featurePermissionsProvider);
        return container->read(permissionChangesProvider).valueOrNull() == 1 && overrides.hasValue() && !overrides.isRefreshing();
    }));

    zelmo::testing::await(permissions.setEnabled(true, AppRole::agent, kRecordings));
    ASSERT_TRUE(pumpUntil([&] { return sidebarLabels().contains(u"My Recordings"); })) << sidebarLabels().join(u", ").toStdString();
    app->router().go(kRecordings);
    ASSERT_EQ(location(), kRecordings);

    zelmo::testing::await(permissions.setEnabled(false, AppRole::agent, kRecordings));
    EXPECT_TRUE(pumpUntil([&] { return location() == u"/" && !sidebarLabels().contains(u"My Recordings"); }))
        << location().toStdString() << " " << sidebarLabels().join(u", ").toStdString();
}

}  // namespace
