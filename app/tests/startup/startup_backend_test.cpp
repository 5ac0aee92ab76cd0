#include "supabase_testing/backend_test.h"
#include "testing/event_loop.h"
#include "fake_engine.h"

#include "testing/await.h"
#include "features/auth/domain/app_role.h"
#include "main/app_config.h"
#include "main/backend_setup.h"
#include "main/entry_routine.h"
#include "main/marlinvox_app.h"
#include "core/router/route_guard.h"

#include "routing/router.h"
#include "supabase/supabase_client.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zelmo;

namespace {

class StartupBackendTest : public zelmo::testing::BackendTest {
protected:
    static QString location(const MarlinVoxApp& app) { return app.router().currentLocation().text(); }
};

TEST_F(StartupBackendTest, TheRouterFollowsTheSessionAgainstTheBackend) {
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

    ASSERT_FALSE(m_accounts.isEmpty());
    const zelmo::testing::Account account = m_accounts.first();
    zelmo::testing::await(client->auth().signInWithPassword(account.email, account.password));
    const QString home = RouteGuard::homeFor(AppRole::fromWire(account.role));
    EXPECT_TRUE(zelmo::testing::pumpUntil([&] { return location(*app) == home; })) << location(*app).toStdString();
}

}  // namespace
