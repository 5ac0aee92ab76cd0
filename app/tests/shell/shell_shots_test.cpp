/*
 * Drives the application shell through its widths, roles and states and hands each picture to
 * saveUiShot under its own name, in the directory given by ZELMO_UI_SHOTS_DIR. The shell tests
 * begin with signedInShell, which leaves the window on a route with fixed badge counts, then
 * change one thing and call save. Dark colours are set on the whole application, so the test that
 * uses them puts the light theme back.
 */
#include "../widgets/ui_shot.h"
#include "shell_fixture.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/not_found_screen.h"
#include "shared/widgets/shell/auth_busy_notifier.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shell/account_menu.h"
#include "shell/account_menu_popup.h"
#include "shell/app_shell.h"
#include "shell/nav_drawer.h"
#include "shell/sidebar_collapsed_notifier.h"
#include "shell/top_bar.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QPushButton>
#include <QToolButton>

using namespace zelmo;

namespace {

// Renders the shell for people to look at, at each breakpoint and in its other states. The checks
// only make sure something real was drawn.
class ShellShotsTest : public test::ShellFixture {
protected:
    // A constructor cannot hold an ASSERT, which has to return, so a missing font is recorded as a
    // failure and the test goes on.
    ShellShotsTest() { EXPECT_FALSE(QFontInfo(QApplication::font()).family().isEmpty()) << "no font"; }

    void save(QWidget* widget, const QString& name) {
        settle();
        zelmo::test::saveUiShot(widget, QString::fromUtf8(ZELMO_UI_SHOTS_DIR), name);
    }

    void signedInShell(AppRole role, int width, const QString& at) {
        start(role, width);
        go(at);
        // The two counts lie on either side of 99, so a badge with its plain number and a
        // shortened one can be compared in one picture.
        setBookingCount(12);
        setUnreadCount(140);
        finishAnimations();
    }
};

TEST_F(ShellShotsTest, EveryBreakpointForAnAgentAndASuperAdmin) {
    for (const auto& [role, name] : {std::pair{AppRole::agent, "agent"}, std::pair{AppRole::superAdmin, "super_admin"}}) {
        // 599/600 and 899/900 are the last and first widths around a change of layout. Two roles
        // at five widths give ten pictures, such as shell_agent_599.
        for (const int width : {599, 600, 899, 900, 1280}) {
            signedInShell(role, width, QStringLiteral("/booking"));
            save(window.get(), QStringLiteral("shell_%1_%2").arg(QString::fromLatin1(name)).arg(width));
        }
    }
}

TEST_F(ShellShotsTest, DrawerCollapsedSidebarAndDarkTheme) {
    signedInShell(AppRole::superAdmin, 760, QStringLiteral("/payroll/gate"));
    shell()->topBar()->menuButton()->click();
    finishAnimations();
    save(window.get(), QStringLiteral("shell_drawer_open"));

    signedInShell(AppRole::superAdmin, 1280, QStringLiteral("/payroll/gate"));
    resizeWindow(1280, 1560);  // tall enough for every entry
    save(window.get(), QStringLiteral("shell_super_admin_all_entries"));

    signedInShell(AppRole::superAdmin, 1280, QStringLiteral("/sms"));
    // A toggle flips whatever is set, so this shows the collapsed form only because the flag
    // starts out expanded.
    container->notifier(sidebarCollapsedProvider).toggle();
    finishAnimations();
    save(window.get(), QStringLiteral("shell_collapsed"));

    // The theme goes on before the shell is started, so the widgets are built under it.
    AppTheme::dark().applyTo(*qApp);
    signedInShell(AppRole::agent, 1280, QStringLiteral("/calling"));
    save(window.get(), QStringLiteral("shell_dark"));
    AppTheme::light().applyTo(*qApp);
}

TEST_F(ShellShotsTest, AccountMenuConfirmationBusyCoverAndNotFound) {
    signedInShell(AppRole::agent, 1100, QStringLiteral("/contacts"));
    AccountMenu* menu = shell()->topBar()->accountMenu();
    menu->click();
    settle();
    save(menu->popup(), QStringLiteral("account_menu"));
    menu->popup()->entry(QStringLiteral("signout"))->click();
    settle();
    ConfirmDialog* dialog = window->findChild<ConfirmDialog*>();
    ASSERT_NE(dialog, nullptr);
    save(dialog, QStringLiteral("sign_out_dialog"));
    // Turning the question down keeps the agent's shell for the next picture. The busy cover is
    // then raised through its notifier alone, without a real sign-out.
    dialog->reject();

    container->notifier(authBusyProvider).set(QStringLiteral("Signing out…"));
    finishAnimations();
    save(window.get(), QStringLiteral("busy_overlay"));
    container->notifier(authBusyProvider).set(std::nullopt);

    NotFoundScreen notFound;
    notFound.resize(700, 420);
    notFound.show();
    save(&notFound, QStringLiteral("not_found"));
}

}  // namespace
