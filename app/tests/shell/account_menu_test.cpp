/*
 * Drives the top bar's account menu through clicks and checks what its entries do to the session,
 * with the busy overlay and the page titles covered alongside. A menu test calls start() to build
 * the window and sign a role in, then choose() to open the menu, click an entry and get the
 * confirmation dialog back. Outcomes are read from what the fixture shares with the shell: the
 * session controller in the container, the fake repository's records and the close request
 * counter. The title test needs no window and calls the bar's function directly.
 */
#include "shell_fixture.h"

#include "features/auth/application/session_controller.h"
#include "shared/widgets/auth_busy_overlay.h"
#include "shared/widgets/shell/auth_busy_notifier.h"
#include "shared/widgets/shell/busy_cover.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/shell/profile_avatar.h"
#include "shell/account_menu.h"
#include "shell/account_menu_popup.h"
#include "shell/app_shell.h"
#include "shell/top_bar.h"

#include <QPushButton>

#include <chrono>

using namespace std::chrono_literals;
using namespace zelmo;

namespace {

class AccountMenuTest : public test::ShellFixture {
protected:
    AccountMenu* menu() const { return shell()->topBar()->accountMenu(); }

    // Opens the menu, picks the entry and returns the confirmation it raised.
    ConfirmDialog* choose(const QString& value) {
        menu()->click();
        settle();
        AccountMenuPopup* popup = menu()->popup();
        EXPECT_NE(popup, nullptr);
        popup->entry(value)->click();
        settle();
        // A dialog from an earlier choice could still be among the window's children, so the last
        // one listed is taken as the newest. The result is null when the entry raised no dialog.
        const QList<ConfirmDialog*> dialogs = window->findChildren<ConfirmDialog*>();
        return dialogs.isEmpty() ? nullptr : dialogs.back();
    }

    // Reads the session from the container at every call, so a test can compare it before and
    // after a click.
    bool signedIn() { return container->read(sessionControllerProvider).isActive(); }
};

TEST_F(AccountMenuTest, MenuShowsWhoIsSignedInAndOpensTheProfile) {
    start(AppRole::agent);
    EXPECT_EQ(menu()->toolTip(), QStringLiteral("Account"));
    // profileFor() names an agent "Ada Lovelace", which gives the initials "AL".
    EXPECT_EQ(menu()->avatar()->initials(), QStringLiteral("AL")) << "no avatar address: initials";
    EXPECT_FALSE(menu()->avatar()->showsPicture());
    menu()->click();
    settle();
    AccountMenuPopup* popup = menu()->popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->entry(QStringLiteral("signout"))->text(), QStringLiteral("Sign out"));
    EXPECT_EQ(popup->entry(QStringLiteral("exit"))->text(), QStringLiteral("Exit app"));
    popup->entry(QStringLiteral("profile"))->click();
    settle();
    EXPECT_EQ(location(), QStringLiteral("/profile"));
    EXPECT_EQ(shell()->topBar()->title(), QStringLiteral("Profile"));
}

TEST_F(AccountMenuTest, SignOutAsksFirstEndsAtOnceAndFinishesInTheBackground) {
    start(AppRole::agent);
    ConfirmDialog* dialog = choose(QStringLiteral("signout"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Sign out?"));
    dialog->dismissButton()->click();
    settle();
    EXPECT_TRUE(signedIn()) << "Cancel changes nothing";
    EXPECT_EQ(auth->signOuts, 0);

    dialog = choose(QStringLiteral("signout"));
    dialog->reject();  // closed some other way: also a no
    settle();
    EXPECT_TRUE(signedIn());

    // Set before the confirmation, so that the delay is already in place when the sign-out starts.
    // This opens the gap in which the session has ended here while the backend sign-out has not
    // been counted yet.
    auth->presenceDelay = 2s;  // the sign-out's first step (presence "offline") takes a while
    choose(QStringLiteral("signout"))->actionButton()->click();
    settle();
    EXPECT_FALSE(signedIn());
    EXPECT_FALSE(overlay->isCovering()) << "no cover while the backend calls run";
    EXPECT_EQ(auth->signOuts, 0) << "still on its way";

    // The fake repository was built on the fixture's clock, so its two seconds pass by advancing
    // that clock and the test does not really wait.
    clock.advance(2s);
    settle();
    EXPECT_EQ(auth->signOuts, 1);
    EXPECT_EQ(auth->presenceWrites.last(), QStringLiteral("offline"));
}

TEST_F(AccountMenuTest, ExitAsksFirstAndThenOnlyRequestsTheClose) {
    start(AppRole::agent);
    ConfirmDialog* dialog = choose(QStringLiteral("exit"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Exit Zelmo Call Center?"));
    dialog->dismissButton()->click();
    settle();
    EXPECT_EQ(closeRequests, 0);

    // The fixture replaces the close request with a counter, so the program stays open and one
    // confirmation must add exactly one.
    choose(QStringLiteral("exit"))->actionButton()->click();
    settle();
    EXPECT_EQ(closeRequests, 1);
    EXPECT_TRUE(signedIn()) << "no sign-out on exit";
    // Other presence writes may have been recorded, so the list is filtered for "offline" instead
    // of being expected empty.
    EXPECT_TRUE(auth->presenceWrites.filter(QStringLiteral("offline")).isEmpty());
}

TEST_F(AccountMenuTest, BusyOverlayCoversOnlyWhileATextIsSet) {
    start(AppRole::agent);
    EXPECT_FALSE(overlay->isCovering());
    container->notifier(authBusyProvider).set(QStringLiteral("Switching account"));
    settle();
    EXPECT_TRUE(overlay->isCovering());
    EXPECT_EQ(overlay->cover()->geometry(), overlay->rect()) << "the cover spans the whole window";
    // Resized while covered: the cover has to follow the window and not keep the size it had when
    // it appeared.
    resizeWindow(500, 400);
    EXPECT_EQ(overlay->cover()->geometry(), overlay->rect());
    container->notifier(authBusyProvider).set(std::nullopt);
    settle();
    EXPECT_FALSE(overlay->isCovering());
}

// The same address can have a different title per role: "/contacts" is "My Contacts" for an agent
// and "Contacts" for a super admin. "Dashboard" is the fallback, both for an address without an
// entry such as "/payroll/gate" and for any address when there is no profile.
TEST(TopBarTitleTest, TitleComesFromTheRolesEntryForTheExactLocation) {
    const struct {
        std::optional<AppRole> role;
        const char* location;
        const char* title;
    } cases[] = {
        {AppRole::agent, "/contacts", "My Contacts"},
        {AppRole::superAdmin, "/contacts", "Contacts"},
        {AppRole::superAdmin, "/payroll/gate", "Dashboard"},
        {AppRole::superAdmin, "/profile", "Profile"},
        {AppRole::agent, "/profile", "Profile"},
        {AppRole::member, "/member/bills", "My Bills"},
        {std::nullopt, "/contacts", "Dashboard"},
    };
    for (const auto& c : cases) {
        const std::optional<Profile> profile =
            c.role ? std::optional<Profile>(test::profileFor(*c.role)) : std::nullopt;
        EXPECT_EQ(TopBar::pageTitle(profile, QString::fromLatin1(c.location)), QString::fromLatin1(c.title)) << c.location;
    }
}

}  // namespace
