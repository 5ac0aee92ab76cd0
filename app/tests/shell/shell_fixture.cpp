/*
 * Builds the application's shell in a test window and gives the tests handles on everything around
 * it. start() clears what an earlier call left, makes a container with test overrides, signs the
 * role in, and only then creates the router, the view and the overlay that show the shell. The
 * badge overrides hand their stream sinks to the fixture, through which tests push counts. The
 * helpers that navigate, push a count or advance the clock settle the widgets before returning, so
 * a test can check the result at once.
 */
#include "shell_fixture.h"

#include "features/auth/application/session_controller.h"
#include "features/permissions/application/permission_providers.h"
#include "features/permissions/domain/navigation.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/auth_busy_overlay.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/section_card.h"
#include "shell/app_close_request.h"
#include "shell/app_shell.h"
#include "shell/navigation_badges.h"

#include <QSet>
#include <QVBoxLayout>

#include <chrono>

namespace zelmo::test {
namespace {

// One id for the repository's profile entry, its current user and the profile row, so that the
// three agree.
const QString kUserId = QStringLiteral("shell-user");

// A page in the standard frame, telling which address it stands for.
QWidget* placeholderPage(const QString& path) {
    auto* header = new PageHeader(path, QStringLiteral("A placeholder page for the shell."));
    auto* body = new SectionCard(new EmptyState(MaterialIcons::icon(u"inbox"), QStringLiteral("Nothing here yet"),
                                                QStringLiteral("The page at this address shows its content here.")),
                                 QMargins(8, 8, 8, 8), QStringLiteral("Content"), {}, true);
    return new PageBody({header, body}, false);
}

// Every address the navigation of any role points at, plus a few without an entry.
std::vector<routing::RouteNode> pages() {
    // Roles share addresses, and the set leaves one route for each.
    QSet<QString> paths{QStringLiteral("/"), QStringLiteral("/profile"), QStringLiteral("/payroll/gate")};
    for (const AppRole role : {AppRole::superAdmin, AppRole::admin, AppRole::agent, AppRole::member}) {
        for (const NavItem& item : navItemsFor(role)) {
            paths.insert(item.path());
        }
    }
    std::vector<routing::RouteNode> routes;
    for (const QString& path : paths) {
        routes.push_back(routing::Route{path, [](const routing::RouteState& state) -> QWidget* {
                                            return placeholderPage(state.location().path());
                                        }});
    }
    return routes;
}

}  // namespace

// Copies the current state and changes one field, so the rest of the line's state is kept.
void ShellLine::setHasCall(bool hasCall) {
    SoftphoneLineState next = state();
    next.hasCall = hasCall;
    setState(next);
}

// The repository runs on the fixture's clock, so its delays pass when a test advances that clock.
// It is made once and kept across calls of start().
ShellFixture::ShellFixture() : auth(std::make_shared<FakeAuthRepository>(clock)) {}

// Runs before the base class is destroyed, while the window that stop() empties still exists.
ShellFixture::~ShellFixture() { stop(); }

// The widgets go before the router and the container because the shell, the view and the overlay
// were built with references to them. Deleting a layout leaves its widgets alive, so they are
// deleted separately; the layout itself has to go because a widget takes a new one only when it
// has none. On a first start there is nothing to delete and each step does nothing.
void ShellFixture::stop() {
    delete window->layout();
    qDeleteAll(window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    view = nullptr;
    overlay = nullptr;
    router.reset();
    container.reset();
    bookings.reset();
    unread.reset();
}

void ShellFixture::start(std::optional<AppRole> role, int width, std::optional<RouteOverrides> overrides) {
    stop();
    // The two badge overrides only store their sink and send nothing, so a badge has no count
    // until a test pushes one.
    container = std::make_unique<state::ProviderContainer>(std::vector<state::Override>{
        state::overrideWithValue(authRepositoryProvider, std::shared_ptr<AuthRepository>(auth)),
        state::overrideWithValue(uiClockProvider, static_cast<Clock*>(&clock)),
        state::overrideWithValue(permissionOverridesProvider, overrides),
        state::overrideWith(pendingBookingBadgeProvider, [this](state::Ref&, state::StreamSink<int> sink) { bookings = sink; }),
        state::overrideWith(unreadSmsBadgeProvider, [this](state::Ref&, state::StreamSink<int> sink) { unread = sink; }),
        state::overrideWith(softphoneLineProvider,
                            [this] {
                                line = std::make_shared<ShellLine>();
                                return line;
                            }),
        state::overrideWithValue(appCloseRequestProvider, std::function<void()>([this] { ++closeRequests; })),
    });
    // Asking for the notifier now makes the override fill `line`, so a test can use it whatever
    // the shell itself has read.
    container->notifier(softphoneLineProvider);
    // Started as the application's sidebar would, so that counts can be pushed at every width.
    container->read(pendingBookingBadgeProvider);
    container->read(unreadSmsBadgeProvider);
    if (role) {
        // The profile is stored before the event that announces its user, so it can be found when
        // the event is handled.
        auth->profiles[kUserId] = profileFor(*role);
        auth->userId = kUserId;
        auth->publish(supabase::AuthChangeEvent::InitialSession, kUserId);
    }
    // The session is read and settled before the router exists, so the first page is chosen with
    // the sign-in already handled.
    container->read(sessionControllerProvider);
    settle();

    router = std::make_unique<routing::Router>(
        std::vector<routing::RouteNode>{routing::ShellRoute{
            [this](const routing::RouteState&) -> routing::RouteShell* { return new AppShell(*container, *router); },
            pages()}},
        routing::RouterOptions{});
    view = new routing::RouterView(*router);
    overlay = new AuthBusyOverlay(*container, view);
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
    // Adding the overlay to the layout makes it a child of the window, which is how stop() finds
    // it.
    layout->addWidget(overlay);
    resizeWindow(width, 760);
    finishAnimations();
}

// A super admin is "Sam Rivera" and every other role "Ada Lovelace". Without an extension the key
// is left out of the row instead of being set to an empty text.
Profile profileFor(AppRole role, const QString& extension) {
    Json row{{"id", kUserId.toStdString()},
             {"full_name", role == AppRole::superAdmin ? "Sam Rivera" : "Ada Lovelace"},
             {"email", "ada@zelmo.local"},
             {"role", role.wire().toStdString()},
             {"presence", "available"},
             {"is_active", true}};
    if (!extension.isEmpty()) {
        row["extension"] = extension.toStdString();
    }
    return Profile::fromMap(row);
}

// Needs start() first, since it goes through the view. The router has a single shell route, so the
// first shell is the one wanted; the result is null while none is shown.
AppShell* ShellFixture::shell() const {
    const std::vector<routing::RouteShell*> shells = view->shells();
    return shells.empty() ? nullptr : qobject_cast<AppShell*>(shells.front());
}

void ShellFixture::go(const QString& location) {
    router->go(location);
    settle();
}

// Tells where the router ended up, which may differ from what go() was given: at phone width an
// agent sent to "/" is at "/calling".
QString ShellFixture::location() const { return router->currentLocation().path(); }

// Needs start() first, which starts the provider and so stores the sink; before that the optional
// is empty.
void ShellFixture::setBookingCount(int count) {
    bookings->add(count);
    settle();
}

void ShellFixture::setUnreadCount(int count) {
    unread->add(count);
    settle();
}

void ShellFixture::finishAnimations() {
    clock.advance(std::chrono::milliseconds(500));
    settle();
}

}  // namespace zelmo::test
