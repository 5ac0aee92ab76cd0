/*
 * Runs the application's router, session and permissions page against a real backend. RunningApp
 * bundles a client, a provider container and a router, so two of them act like two separate users'
 * applications. Tests sign in through the session controller, wait by pumping events until the
 * location or a widget reaches the expected state, and read the stored rows back through a
 * separate super admin client. Changes made in one application reach the other only after its
 * overrides are invalidated and loaded again.
 */
#include "router_fixture.h"

#include "core/notifications/toast_bar.h"
#include "core/notifications/toast_host.h"
#include "features/permissions/application/permission_providers.h"
#include "features/permissions/domain/navigation.h"
#include "features/permissions/presentation/permissions_screen.h"
#include "features/permissions/presentation/widgets/permission_group.h"
#include "features/permissions/presentation/widgets/permission_row.h"
#include "shared/providers/supabase_client_provider.h"
#include "shell/app_shell.h"
#include "shell/app_sidebar.h"
#include "shell/router/route_guard.h"
#include "shell/sidebar_tile.h"

#include "supabase_testing/backend_test.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zelmo;
using zelmo::testing::pumpUntil;

namespace {

// The one path whose stored access these tests change; TearDown() clears its rows, and the tests
// count on it having none at the start.
const QString kContacts = QStringLiteral("/contacts");

// One running application: its own backend client, provider container and router.
struct RunningApp {
    explicit RunningApp(std::unique_ptr<supabase::SupabaseClient> backend)
        : client(std::move(backend)),
          container({state::overrideWithValue(supabaseClientProvider, client.get())}),
          router(container, Clock::system()) {}

    QString location() const { return router.currentLocation().text(); }

    // The order of these members matters. The container holds a plain pointer to the client and
    // the router is built on the container, so they are created in this order and destroyed in
    // reverse.
    std::unique_ptr<supabase::SupabaseClient> client;
    state::ProviderContainer container;
    AppRouter router;
};

class RouterBackendTest : public zelmo::testing::BackendTest {
protected:
    void TearDown() override {
        // Leave the stored access as the demo data has it.
        if (!HasFatalFailure() && !m_url.isEmpty()) {
            // Deleting the rows, rather than writing defaults, puts the path back on its built-in
            // access. It needs a super admin, whatever role the test itself used.
            auto admin = signedIn(QStringLiteral("super_admin"));
            zelmo::testing::await(admin->from(QStringLiteral("feature_permissions")).remove().eq(QStringLiteral("route_path"), kContacts).execute());
        }
    }

    // Starts the application signed out and signs `role` in through the session controller.
    std::unique_ptr<RunningApp> signInApp(const QString& role) {
        auto app = std::make_unique<RunningApp>(newClient());
        // A new application starts on the splash page while its session is restored; reaching the
        // login page shows that this is over, so signing in does not overlap with it.
        EXPECT_TRUE(pumpUntil([&] { return app->location() == u"/login"; })) << app->location().toStdString();
        const zelmo::testing::Account who = account(role);
        zelmo::testing::await(app->container.notifier(sessionControllerProvider).signIn(who.email, who.password));
        // Home differs by role: a member lands on /member/dashboard, the others on "/".
        const QString home = RouteGuard::homeFor(AppRole::fromWire(role));
        EXPECT_TRUE(pumpUntil([&] { return app->location() == home; })) << app->location().toStdString();
        return app;
    }

    // Returns null for an unknown path without recording a failure, so callers must ask for a path
    // the page lists.
    static PermissionRow* row(const PermissionsScreen& screen, const QString& path) {
        for (PermissionGroup* group : screen.groups()) {
            for (PermissionRow* candidate : group->rows()) {
                if (candidate->entry().path == path) {
                    return candidate;
                }
            }
        }
        return nullptr;
    }

    // Turns a switch and waits for the save and the reload that follows it.
    static void turn(PermissionRow& row, AppRole role, bool expected) {
        row.switchFor(role)->click();
        // The row has to be busy as soon as click() returns; otherwise the wait below could end
        // before the save had begun.
        EXPECT_TRUE(row.isBusy());
        // Both conditions are needed: the end of the busy state alone would also fit a refused
        // save, which leaves the switch as it was.
        EXPECT_TRUE(pumpUntil([&] { return !row.isBusy() && row.switchFor(role)->isChecked() == expected; }));
    }

    // Reads the table with its own client instead of asking the page, so the result shows what was
    // really saved. A role without a row has no key in the map, which keeps "no row" distinct from
    // "disabled".
    std::map<QString, bool> storedRows(const QString& path) const {
        auto admin = signedIn(QStringLiteral("super_admin"));
        const Json rows = zelmo::testing::await(
            admin->from(QStringLiteral("feature_permissions")).select(QStringLiteral("role, enabled")).eq(QStringLiteral("route_path"), path).execute());
        std::map<QString, bool> stored;
        for (const Json& stored_row : rows) {
            stored[QString::fromStdString(stored_row["role"].get<std::string>())] = stored_row["enabled"].get<bool>();
        }
        return stored;
    }
};

TEST_F(RouterBackendTest, EachRoleSignsInToItsHomeWithItsNavigation) {
    // The sections are compared as a whole and in order, while for the sidebar one label that must
    // appear and one that must not are enough to tell the roles apart.
    struct Expected {
        const char* role;
        QStringList sections;
        const char* shown;
        const char* hidden;
    };
    const Expected roles[] = {
        {"super_admin", {"", "OPERATIONS", "COMMUNICATIONS", "REPORTS", "MEMBERSHIP", "ADMINISTRATION"}, "Users", "My Leads"},
        {"admin", {"", "OPERATIONS", "COMMUNICATIONS", "REPORTS", ""}, "Zelmo Clients", "Users"},
        {"agent", {""}, "My Leads", "Zelmo Clients"},
        {"member", {""}, "My Subscription", "Booking"},
    };
    for (const Expected& expected : roles) {
        SCOPED_TRACE(expected.role);
        std::unique_ptr<RunningApp> app = signInApp(QString::fromLatin1(expected.role));
        {
            // The window lives in an inner block, so the view and its shell are gone before the
            // sign-out below and while app, whose router they use, still exists.
            QWidget window;
            auto* view = new routing::RouterView(app->router, &window);
            (new QVBoxLayout(&window))->addWidget(view);
            window.resize(1200, 800);
            window.show();
            ASSERT_EQ(view->shells().size(), 1u);
            auto* shell = qobject_cast<AppShell*>(view->shells().front());
            ASSERT_NE(shell, nullptr);
            // The sidebar may not exist yet and its tiles arrive later, so the wait checks for
            // both before the labels are read.
            ASSERT_TRUE(pumpUntil([&] { return shell->inlineSidebar() && !shell->inlineSidebar()->tiles().isEmpty(); }));

            QStringList labels;
            for (const SidebarTile* tile : shell->inlineSidebar()->tiles()) {
                labels << tile->item().label();
            }
            // value(0) gives an empty string for an empty list, so a missing sidebar entry fails
            // the comparison instead of reading out of range.
            EXPECT_EQ(labels.value(0), "Dashboard");
            EXPECT_TRUE(labels.contains(QString::fromLatin1(expected.shown))) << labels.join(u", ").toStdString();
            EXPECT_FALSE(labels.contains(QString::fromLatin1(expected.hidden))) << labels.join(u", ").toStdString();

            const std::optional<Profile> profile = app->container.read(currentProfileProvider);
            ASSERT_TRUE(profile);
            QStringList titles;
            for (const NavSection& section : navSectionsFor(profile->role())) {
                // A section without a title is kept as an empty string, so its position among the
                // others is still compared.
                titles << section.title().value_or(QString());
            }
            EXPECT_EQ(titles, expected.sections);
        }
        zelmo::testing::await(app->container.notifier(sessionControllerProvider).signOut());
        // Checked without pumping events, so the redirect to the login page has to be done by the
        // time signOut() completes.
        EXPECT_EQ(app->location(), "/login");
    }
}

TEST_F(RouterBackendTest, PermissionSwitchesWriteRowsAndTheGuardFollowsThem) {
    std::unique_ptr<RunningApp> superAdmin = signInApp(QStringLiteral("super_admin"));
    QWidget window;
    // Parented to the window, which deletes it; it gives the page's messages a place to appear.
    new ToastHost(&window);
    auto* view = new routing::RouterView(superAdmin->router, &window);
    (new QVBoxLayout(&window))->addWidget(view);
    window.resize(1200, 800);
    window.show();
    superAdmin->router.go(QStringLiteral("/permissions"));
    ASSERT_EQ(superAdmin->location(), "/permissions");
    auto* screen = qobject_cast<PermissionsScreen*>(view->page());
    ASSERT_NE(screen, nullptr);
    PermissionRow* contacts = row(*screen, kContacts);
    // Waits for the loaded access to reach the switch. Clicking earlier would toggle from an
    // unloaded state and might save the opposite value.
    ASSERT_TRUE(pumpUntil([&] { return contacts->switchFor(AppRole::agent)->isChecked(); }));

    // Has its own client and container, so it keeps its own copy of the overrides while the super
    // admin changes the stored ones.
    std::unique_ptr<RunningApp> agent = signInApp(QStringLiteral("agent"));
    agent->router.go(kContacts);
    ASSERT_EQ(agent->location(), kContacts);

    // The path had no rows: closing it to agents stores all four, the built-in access plus the change.
    turn(*contacts, AppRole::agent, false);
    EXPECT_EQ(storedRows(kContacts),
              (std::map<QString, bool>{{"super_admin", true}, {"admin", true}, {"agent", false}, {"member", false}}));
    // The agent's application leaves the page once it reloads the overrides.
    agent->container.invalidate(featurePermissionsProvider);
    // The agent makes no navigation here; the guard has to move them off the page when the
    // reloaded overrides close it.
    EXPECT_TRUE(pumpUntil([&] { return agent->location() == u"/"; })) << agent->location().toStdString();

    turn(*contacts, AppRole::agent, true);
    // Looking up a missing key in the map yields false, so this also fails if the agent's row is
    // absent.
    EXPECT_EQ(storedRows(kContacts)[QStringLiteral("agent")], true);
    agent->container.invalidate(featurePermissionsProvider);
    // The agent is already at "/" and regained access moves nobody, so the location cannot signal
    // the end of the reload. Without this wait, go() could still be judged by the old overrides
    // and end at "/" again.
    EXPECT_TRUE(pumpUntil([&] { return !agent->container.read(featurePermissionsProvider).isRefreshing(); }));
    agent->router.go(kContacts);
    EXPECT_EQ(agent->location(), kContacts);
}

// The page lets only super admins turn switches, and the backend refuses everyone else as well.
TEST_F(RouterBackendTest, ASaveTheBackendRefusesShowsTheErrorAndKeepsTheStoredState) {
    // The backend sees an agent, while the faked session below tells the page it has a super
    // admin. That unlocks the switches, so the click really reaches the backend and is refused
    // there.
    std::unique_ptr<supabase::SupabaseClient> agentClient = signedIn(QStringLiteral("agent"));
    state::ProviderContainer container({
        state::overrideWithValue(supabaseClientProvider, agentClient.get()),
        state::overrideWith(sessionControllerProvider, [] { return std::make_shared<test::FakeSession>(); }),
    });
    // The cast holds because the override above makes the container create a FakeSession for this
    // provider.
    static_cast<test::FakeSession&>(container.notifier(sessionControllerProvider))
        .set(SessionState::active(test::profileWithRole("super_admin")));
    // Never advanced, so no time passes for the toast host before the message is checked.
    ManualClock clock;
    QWidget window;
    auto* toasts = new ToastHost(&window, &clock);
    // The page needs a router to be built, but nothing navigates in this test, so a single blank
    // route is enough.
    routing::Router router({routing::Route{QStringLiteral("/"), [](const routing::RouteState&) { return new QWidget; }}}, {});
    auto* screen = new PermissionsScreen(container, router, &window);
    (new QVBoxLayout(&window))->addWidget(screen);
    window.show();

    PermissionRow* contacts = row(*screen, kContacts);
    ASSERT_TRUE(pumpUntil([&] { return contacts->switchFor(AppRole::agent)->isChecked(); }));
    contacts->switchFor(AppRole::member)->click();
    // A click alone would leave the box checked. It has to read unchecked at once, because the row
    // goes on showing the stored access while the save is under way.
    EXPECT_FALSE(contacts->switchFor(AppRole::member)->isChecked());
    ASSERT_TRUE(pumpUntil([&] { return !contacts->isBusy(); }));

    ASSERT_NE(toasts->current(), nullptr);
    EXPECT_EQ(toasts->current()->kind(), ToastKind::error);
    EXPECT_FALSE(toasts->current()->message().isEmpty());
    EXPECT_FALSE(contacts->switchFor(AppRole::member)->isChecked());
    // A save that went through would have stored a row for each of the four roles, so an empty
    // result shows that nothing was written, not even in part.
    EXPECT_TRUE(storedRows(kContacts).empty());
}

}  // namespace
