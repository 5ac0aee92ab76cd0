/*
 * Checks how the shell adapts its navigation to the window's width, the role, the location and a
 * running call. Tests start the fixture at a chosen width or resize it, let the animations finish,
 * and then inspect the shell's parts: the bottom navigation, the drawer, the inline sidebar and
 * the top bar. Some parts exist only in one layout, so their accessors return null elsewhere and
 * the tests fetch them again after a change of width. Navigation is checked through the router's
 * location, which also shows the redirect from home at phone width.
 */
#include "shell_fixture.h"

#include "shared/providers/mobile_navigation_provider.h"
#include "shell/account_menu.h"
#include "shell/app_shell.h"
#include "shell/app_sidebar.h"
#include "shell/mobile_nav.h"
#include "shell/mobile_nav_destination.h"
#include "shell/nav_drawer.h"
#include "shell/sidebar_tile.h"
#include "shell/top_bar.h"

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

using namespace zelmo;

namespace {

class ShellLayoutTest : public test::ShellFixture {
protected:
    // Lists the labels in order and marks the selected one with a star, so that one comparison
    // covers entries, order and selection: "Phone*" is the selected Phone entry.
    QStringList bottomEntries() const {
        QStringList labels;
        for (const MobileNavDestination* destination : shell()->mobileNav()->destinations()) {
            labels << destination->text() + (destination->isSelected() ? QStringLiteral("*") : QString());
        }
        return labels;
    }
};

TEST_F(ShellLayoutTest, WindowWidthChoosesBottomNavigationDrawerOrInlineSidebar) {
    using Layout = AppShell::Layout;
    // The widths sit on both sides of each limit: 599 and 600, then 899 and 900. The last case
    // jumps from wide straight back to phone, so what the wide layout added must also be removed
    // again.
    const struct {
        int width;
        Layout layout;
    } cases[] = {{599, Layout::phone}, {600, Layout::narrow}, {899, Layout::narrow}, {900, Layout::wide}, {599, Layout::phone}};
    // Starts wide and goes to a page other than home, because arriving at home at phone width
    // would move on to another page and spoil the location check at the end.
    start(AppRole::agent, 1280);
    go(QStringLiteral("/contacts"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        resizeWindow(c.width, 760);
        finishAnimations();
        AppShell* frame = shell();
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(frame->currentLayout(), c.layout);
        EXPECT_EQ(frame->isBottomNavigationShown(), c.layout == Layout::phone);
        // The drawer and the inline sidebar are expected to be absent, not just hidden, outside
        // their own layout.
        EXPECT_EQ(frame->drawer() != nullptr, c.layout == Layout::narrow);
        EXPECT_EQ(frame->inlineSidebar() != nullptr, c.layout == Layout::wide);
        TopBar* bar = frame->topBar();
        EXPECT_EQ(bar->menuButton() != nullptr, c.layout == Layout::narrow);
        // The phone layout's bar has no title area but keeps the theme switch and the account menu.
        EXPECT_EQ(bar->title(), c.layout == Layout::phone ? QString() : QStringLiteral("My Contacts"));
        EXPECT_FALSE(bar->themeSwitch()->isHidden());
        EXPECT_FALSE(bar->accountMenu()->isHidden());
    }
    EXPECT_EQ(location(), QStringLiteral("/contacts")) << "resizing never navigates";
}

TEST_F(ShellLayoutTest, DrawerOpensFromTheMenuAndClosesBeforeGoingToTheChosenEntry) {
    // 700 lies between 600 and 899, the narrow layout, where the drawer exists from the start but
    // stays hidden until the menu button is clicked.
    start(AppRole::agent, 700);
    NavDrawer* drawer = shell()->drawer();
    ASSERT_NE(drawer, nullptr);
    EXPECT_TRUE(drawer->isHidden());
    shell()->topBar()->menuButton()->click();
    finishAnimations();
    ASSERT_TRUE(drawer->isOpen());
    AppSidebar* sidebar = drawer->sidebar();
    ASSERT_NE(sidebar, nullptr);
    EXPECT_FALSE(sidebar->isCollapsed());
    EXPECT_EQ(sidebar->findChild<QToolButton*>(QStringLiteral("collapseButton")), nullptr) << "no collapse in the drawer";

    sidebar->searchField()->setText(QStringLiteral("voice"));
    settle();
    const QList<SidebarTile*> found = sidebar->tiles();
    ASSERT_EQ(found.size(), 1);
    found.front()->click();
    settle();
    // Only settled so far, without advancing the clock: the drawer already counts as closed and
    // the page has changed, while hiding it and dropping its sidebar are checked after the
    // animation.
    EXPECT_FALSE(drawer->isOpen());
    EXPECT_EQ(location(), QStringLiteral("/voicemail"));
    finishAnimations();
    EXPECT_TRUE(drawer->isHidden());
    EXPECT_EQ(drawer->sidebar(), nullptr) << "the search dies with the drawer's sidebar";

    shell()->topBar()->menuButton()->click();
    finishAnimations();
    EXPECT_TRUE(drawer->sidebar()->searchField()->text().isEmpty());
}

TEST_F(ShellLayoutTest, PhoneWidthMovesEachArrivalAtHomeOnToTheCallingPage) {
    start(AppRole::agent, 420);
    EXPECT_EQ(location(), QStringLiteral("/calling"));
    go(QStringLiteral("/contacts"));
    // A second arrival at home, from another page, shows that the move is not limited to the
    // start.
    go(QStringLiteral("/"));
    EXPECT_EQ(location(), QStringLiteral("/calling"));

    resizeWindow(1000, 760);
    go(QStringLiteral("/"));
    EXPECT_EQ(location(), QStringLiteral("/")) << "wider windows stay on the dashboard";
}

TEST_F(ShellLayoutTest, BottomNavigationFollowsTheRoleTheLocationTheCallAndTheOpenConversation) {
    start(AppRole::agent, 420);
    EXPECT_EQ(bottomEntries(), (QStringList{"Phone*", "Contacts", "Messages"}));
    go(QStringLiteral("/sms"));
    EXPECT_EQ(bottomEntries(), (QStringList{"Phone", "Contacts", "Messages*"}));
    go(QStringLiteral("/voicemail"));
    EXPECT_EQ(bottomEntries(), (QStringList{"Phone*", "Contacts", "Messages"})) << "no exact match selects the first";

    // Index 1 is "Contacts", going by the order checked above.
    shell()->mobileNav()->destinations().at(1)->click();
    settle();
    EXPECT_EQ(location(), QStringLiteral("/contacts"));

    line->setHasCall(true);
    settle();
    EXPECT_FALSE(shell()->isBottomNavigationShown()) << "hidden during a call";
    line->setHasCall(false);
    settle();
    EXPECT_TRUE(shell()->isBottomNavigationShown());

    // Set while the location is still "/contacts", where it must have no effect. It stays set for
    // the move to "/sms", where the navigation must disappear.
    container->notifier(mobileNavigationHiddenProvider).set(true);
    settle();
    EXPECT_TRUE(shell()->isBottomNavigationShown()) << "the flag only hides it on the SMS page";
    go(QStringLiteral("/sms"));
    EXPECT_FALSE(shell()->isBottomNavigationShown());
}

TEST_F(ShellLayoutTest, BottomNavigationLeavesOutWhatTheRoleCannotOpen) {
    // The override reserves "/contacts" for admins and super admins, so an agent's three entries
    // shrink to two.
    start(AppRole::agent, 420, RouteOverrides{{QStringLiteral("/contacts"), {AppRole::admin, AppRole::superAdmin}}});
    EXPECT_EQ(bottomEntries(), (QStringList{"Phone*", "Messages"}));
    const QList<AppSidebar*> none = shell()->findChildren<AppSidebar*>();
    EXPECT_TRUE(none.isEmpty()) << "no sidebar at phone width";
}

TEST_F(ShellLayoutTest, SignedOutShellShowsNoNavigation) {
    // With no role the fixture publishes no user. The navigation parts still exist at their widths
    // but stay empty, and the title falls back to "Dashboard".
    start(std::nullopt, 420);
    EXPECT_FALSE(shell()->mobileNav()->hasDestinations());
    EXPECT_FALSE(shell()->isBottomNavigationShown());
    resizeWindow(1280, 760);
    EXPECT_TRUE(shell()->inlineSidebar()->tiles().isEmpty());
    EXPECT_TRUE(shell()->topBar()->accountMenu()->isHidden());
    EXPECT_EQ(shell()->topBar()->title(), QStringLiteral("Dashboard"));
}

}  // namespace
