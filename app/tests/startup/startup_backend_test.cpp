/*
 * Runs the application against a real backend from start to exit: it begins without a session,
 * signs in with a test account, arrives at that role's home page and leaves through the account
 * menu. The test only triggers actions and then pumps the event loop until their effect shows,
 * because routing and the menu respond asynchronously.
 */
#include "fake_engine.h"
#include "supabase_testing/backend_test.h"
#include "testing/event_loop.h"

#include "features/auth/domain/app_role.h"
#include "main/app_config.h"
#include "main/backend_setup.h"
#include "main/entry_routine.h"
#include "main/marlinvox_app.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shell/account_menu.h"
#include "shell/account_menu_popup.h"
#include "shell/router/route_guard.h"
#include "testing/await.h"

#include "routing/router.h"
#include "supabase/supabase_client.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace zelmo;

namespace {

class StartupBackendTest : public zelmo::testing::BackendTest {
protected:
    static QString location(const MarlinVoxApp& app) { return app.router().currentLocation().text(); }
};

// Signs in through the backend, lands on the role's home, and "Exit app" reaches the engine.
TEST_F(StartupBackendTest, TheRouterFollowsTheSessionAgainstTheBackend) {
    // Declared before the engine, so it is destroyed after it: the application's window goes
    // first, while the client it uses still exists.
    std::unique_ptr<supabase::SupabaseClient> client;
    const BackendSetup backend{[&](QUrl, QString) -> QCoro::Task<> {
                                   client = newClient();
                                   QCoro::Task<> initializing = client->auth().initialize();
                                   co_await std::move(initializing);
                               },
                               [&] { return client.get(); }};
    test::FakeEngine engine;
    QCoro::waitFor(EntryRoutine::run(engine.context, AppConfig(m_url, m_key), backend));

    auto* app = engine.rootAs<MarlinVoxApp>();
    ASSERT_NE(app, nullptr);
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return location(*app) == QStringLiteral("/login"); }))
        << location(*app).toStdString();

    // Fatal, because `first()` on an empty list is undefined.
    ASSERT_FALSE(m_accounts.isEmpty());
    const zelmo::testing::Account account = m_accounts.first();
    // Signs in on the client, not through the login form, so the router has to notice the session
    // change by itself.
    zelmo::testing::await(client->auth().signInWithPassword(account.email, account.password));
    const QString home = RouteGuard::homeFor(AppRole::fromWire(account.role));
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return location(*app) == home; })) << location(*app).toStdString();

    auto* menu = app->findChild<AccountMenu*>();
    ASSERT_NE(menu, nullptr);
    menu->click();
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return menu->popup() != nullptr; }));
    menu->popup()->entry(QStringLiteral("exit"))->click();
    ConfirmDialog* confirm = nullptr;
    // The assignment inside the condition is intended: it keeps the dialog found by the last poll
    // for the click below.
    ASSERT_TRUE(zelmo::testing::pumpUntil([&] { return (confirm = app->findChild<ConfirmDialog*>()) != nullptr; }));
    confirm->actionButton()->click();
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return engine.closeRequests == 1; }));
}

}  // namespace
