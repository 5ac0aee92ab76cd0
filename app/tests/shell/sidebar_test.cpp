/*
 * Runs the sidebar inside a whole shell and checks what a user would find there: entries per role,
 * the highlighted entry, badges, search, folding, collapsing and the footer. A test starts the
 * shell for a role, acts through navigation, counts, the search field or the collapse button, and
 * reads the result back from the tiles with the fixture's helpers. The helpers settle the shell
 * after acting, since reading earlier could see the state from before. The icon test at the end
 * needs no shell and measures the navigation icons against the icon font.
 */
#include "../widgets/icon_font_glyphs.h"
#include "shell_fixture.h"

#include "features/auth/application/session_controller.h"
#include "features/permissions/domain/navigation.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/shell/profile_avatar.h"
#include "shell/app_shell.h"
#include "shell/app_sidebar.h"
#include "shell/nav_glyph.h"
#include "shell/sidebar_badge.h"
#include "shell/sidebar_collapsed_notifier.h"
#include "shell/sidebar_section_header.h"
#include "shell/sidebar_tile.h"
#include "shell/user_footer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

using namespace zelmo;

namespace {

class SidebarTest : public test::ShellFixture {
protected:
    // Asked for anew on each call, because the shell can replace its inline sidebar, for instance
    // when the window is narrowed and widened again. A pointer kept across that would be stale.
    AppSidebar* sidebar() const { return shell()->inlineSidebar(); }

    QStringList shownPaths() const {
        QStringList paths;
        for (const SidebarTile* tile : sidebar()->tiles()) {
            // isHidden() looks at the tile's own flag only, so the result does not depend on
            // whether its parents are on screen.
            if (!tile->isHidden()) {
                paths << tile->item().path();
            }
        }
        return paths;
    }

    QStringList headers() const {
        QStringList titles;
        // Hidden headers are counted too, so an empty list means that no header object exists
        // below the sidebar, not merely that none is shown.
        for (const SidebarSectionHeader* header : sidebar()->findChildren<SidebarSectionHeader*>()) {
            titles << header->text();
        }
        return titles;
    }

    // Finds hidden tiles as well, and returns null when no tile has the path. The tests
    // dereference the result at once, so they must ask only for entries the role has.
    const SidebarTile* tile(const QString& path) const {
        for (const SidebarTile* candidate : sidebar()->tiles()) {
            if (candidate->item().path() == path) {
                return candidate;
            }
        }
        return nullptr;
    }

    // Gathers every highlighted tile instead of stopping at the first, so that two entries lit at
    // once fail the comparison.
    QStringList selectedPaths() const {
        QStringList paths;
        for (const SidebarTile* candidate : sidebar()->tiles()) {
            if (candidate->isSelected()) {
                paths << candidate->item().path();
            }
        }
        return paths;
    }

    void search(const QString& text) {
        sidebar()->searchField()->setText(text);
        settle();
    }

    void toggleCollapsed() {
        sidebar()->findChild<QToolButton*>(QStringLiteral("collapseButton"))->click();
        settle();
        // The width is compared with exact constants afterwards, which only holds once the
        // collapse animation has ended.
        finishAnimations();
    }
};

// The expected list comes from navItemsFor itself. Tests using it check that the sidebar shows
// that list completely and in its order, not which entries a role ought to have.
QStringList allPaths(AppRole role) {
    QStringList paths;
    for (const NavItem& item : navItemsFor(role)) {
        paths << item.path();
    }
    return paths;
}

TEST_F(SidebarTest, AgentSeesItsOwnEntriesWithoutSectionHeadings) {
    start(AppRole::agent);
    EXPECT_EQ(shownPaths(), allPaths(AppRole::agent));
    EXPECT_TRUE(headers().isEmpty());
    EXPECT_EQ(tile(QStringLiteral("/contacts"))->item().label(), QStringLiteral("My Contacts"));
    EXPECT_EQ(sidebar()->findChild<QLabel*>(QStringLiteral("footerRole"))->text(), QStringLiteral("Agent"));
}

TEST_F(SidebarTest, SuperAdminSeesEverySectionAndOverridesHideEntries) {
    start(AppRole::superAdmin);
    EXPECT_EQ(shownPaths(), allPaths(AppRole::superAdmin));
    EXPECT_EQ(headers(), (QStringList{"OPERATIONS", "COMMUNICATIONS", "REPORTS", "MEMBERSHIP", "ADMINISTRATION"}));

    // A closed path disappears, and a section left empty goes with its heading.
    start(AppRole::superAdmin, 1280,
          RouteOverrides{{QStringLiteral("/reports"), {}}, {QStringLiteral("/contacts"), {AppRole::agent}}});
    // The empty role set closes /reports to everyone, while {agent} leaves /contacts open to
    // agents only, so a super admin loses both.
    EXPECT_FALSE(shownPaths().contains(QStringLiteral("/contacts")));
    EXPECT_FALSE(headers().contains(QStringLiteral("REPORTS")));
    EXPECT_TRUE(shownPaths().contains(QStringLiteral("/users"))) << "locked for super admins";
}

TEST_F(SidebarTest, SelectionMatchesTheEntryAndTheAddressesBelowIt) {
    // An entry is lit for its own address and for those below it, so /payroll/gate lights
    // /payroll. A shared beginning is not enough: /sms-history must not light /sms, and "/" is lit
    // only on "/" itself. /profile has no entry, so nothing is lit.
    const struct {
        const char* location;
        QStringList selected;
    } cases[] = {
        {"/", {"/"}},
        {"/payroll/gate", {"/payroll"}},
        {"/payroll", {"/payroll"}},
        {"/profile", {}},
        {"/sms-history", {"/sms-history"}},
    };
    // One shell walks through all the cases, so each step also shows that the highlight of the
    // step before was taken away.
    start(AppRole::superAdmin);
    for (const auto& c : cases) {
        go(QString::fromLatin1(c.location));
        finishAnimations();
        EXPECT_EQ(selectedPaths(), c.selected) << c.location;
    }
}

TEST_F(SidebarTest, BadgesShowLiveCountsOnBookingAndSms) {
    start(AppRole::agent);
    EXPECT_TRUE(tile(QStringLiteral("/booking"))->badge()->isHidden()) << "no badge before the first count";
    const struct {
        int count;
        const char* text;
    } cases[] = {{1, "1"}, {99, "99"}, {100, "99+"}, {4321, "99+"}, {0, ""}};
    // 99 is the last count written out and 100 the first to become "99+". Zero comes last, so the
    // badge has to hide and empty itself after it was already showing.
    for (const auto& c : cases) {
        setBookingCount(c.count);
        const SidebarBadge* badge = tile(QStringLiteral("/booking"))->badge();
        EXPECT_EQ(badge->isHidden(), c.count == 0) << c.count;
        EXPECT_EQ(badge->text(), QString::fromLatin1(c.text));
    }
    setUnreadCount(7);
    EXPECT_EQ(tile(QStringLiteral("/sms"))->badge()->text(), QStringLiteral("7"));
    EXPECT_TRUE(tile(QStringLiteral("/sms-history"))->badge()->isHidden()) << "only /booking and /sms carry badges";
    // Each badge says what it counts, the whole count also past 99.
    setBookingCount(120);
    EXPECT_EQ(tile(QStringLiteral("/booking"))->toolTip(), QStringLiteral("120 bookings pending or returned"));
    EXPECT_EQ(tile(QStringLiteral("/sms"))->toolTip(), QStringLiteral("7 unread messages"));

    toggleCollapsed();
    EXPECT_EQ(tile(QStringLiteral("/sms"))->badge()->text(), QStringLiteral("7")) << "the small badge in the collapsed sidebar";
    // With the sidebar collapsed the tooltip also carries the entry's label, on a line above the
    // count. Expanded, it held the count alone.
    EXPECT_EQ(tile(QStringLiteral("/sms"))->toolTip(), QStringLiteral("SMS Center\n7 unread messages"));
}

TEST_F(SidebarTest, SearchMatchesLabelSectionAndPathInAnyCase) {
    start(AppRole::superAdmin);
    search(QStringLiteral("  SMS "));
    EXPECT_EQ(shownPaths(), (QStringList{"/sms", "/sms-history", "/sms-templates"}));
    EXPECT_TRUE(headers().isEmpty()) << "matches form one flat list";

    search(QStringLiteral("communications"));  // a section title finds all its entries
    EXPECT_EQ(shownPaths().size(), 7);

    search(QStringLiteral(" Zebra "));
    EXPECT_TRUE(shownPaths().isEmpty());
    // The message quotes the search without its outer spaces but in the case it was typed, so "
    // Zebra " becomes "Zebra".
    EXPECT_EQ(sidebar()->findChild<QLabel*>(QStringLiteral("noMatch"))->text(), QStringLiteral("No screen matches \"Zebra\"."));

    search(QStringLiteral("routing"));
    // During a search the first of tiles() has to be the match itself, not a hidden tile from the
    // full list, or this click would open another screen.
    sidebar()->tiles().front()->click();
    settle();
    EXPECT_EQ(location(), QStringLiteral("/routing"));
    EXPECT_TRUE(sidebar()->searchField()->text().isEmpty()) << "choosing a match clears the search";
    EXPECT_EQ(shownPaths(), allPaths(AppRole::superAdmin));
}

TEST_F(SidebarTest, ReturnInTheSearchOpensTheFirstScreenFound) {
    start(AppRole::superAdmin);
    const struct {
        const char* typed;
        const char* opens;
    } cases[] = {{"routing", "/routing"}, {"sms", "/sms"}, {"zebra", nullptr}};
    for (const auto& c : cases) {
        // Each case starts from "/", so that "zebra", which finds nothing, can be seen to leave
        // the location alone. For "sms" there are three matches, and Return takes the first of
        // them.
        go(QStringLiteral("/"));
        search(QString::fromUtf8(c.typed));
        QTest::keyClick(sidebar()->searchField(), Qt::Key_Return);
        settle();
        EXPECT_EQ(location(), c.opens ? QString::fromUtf8(c.opens) : QStringLiteral("/")) << c.typed;
        // The text is cleared only when a screen was opened. After a search without a match it
        // stays in the field to be corrected.
        EXPECT_EQ(sidebar()->searchField()->text().isEmpty(), c.opens != nullptr) << c.typed << ": a screen opened clears the search";
    }
}

TEST_F(SidebarTest, CollapsingHidesTheSearchAndShowsFoldedSectionsAsIcons) {
    start(AppRole::superAdmin);
    EXPECT_EQ(sidebar()->width(), AppSidebar::kExpandedWidth);
    SidebarSectionHeader* membership = nullptr;
    for (SidebarSectionHeader* header : sidebar()->findChildren<SidebarSectionHeader*>()) {
        if (header->text() == QLatin1String("MEMBERSHIP")) {
            membership = header;
        }
    }
    ASSERT_NE(membership, nullptr);
    // Folding is done by clicking the heading. The arrow is read only after the animation, when it
    // has reached its final angle.
    membership->click();
    finishAnimations();
    EXPECT_EQ(membership->arrowAngle(), -90);
    EXPECT_FALSE(shownPaths().contains(QStringLiteral("/admin/members")));

    // The search is typed before collapsing to show that it is set aside and not lost: query() is
    // empty while collapsed, and the same three matches are back after expanding.
    search(QStringLiteral("sms"));
    toggleCollapsed();
    EXPECT_TRUE(sidebar()->isCollapsed());
    EXPECT_EQ(sidebar()->width(), AppSidebar::kCollapsedWidth);
    EXPECT_FALSE(sidebar()->searchField()->isVisible());
    EXPECT_TRUE(sidebar()->query().isEmpty()) << "typed text does not filter a collapsed sidebar";
    EXPECT_EQ(shownPaths(), allPaths(AppRole::superAdmin)) << "folding only applies when expanded";
    EXPECT_EQ(tile(QStringLiteral("/users"))->toolTip(), QStringLiteral("Users"));
    EXPECT_EQ(sidebar()->findChild<QToolButton*>(QStringLiteral("collapseButton"))->toolTip(), QStringLiteral("Expand"));

    toggleCollapsed();
    EXPECT_EQ(sidebar()->width(), AppSidebar::kExpandedWidth);
    EXPECT_EQ(shownPaths(), (QStringList{"/sms", "/sms-history", "/sms-templates"})) << "the search text survived";
}

TEST_F(SidebarTest, CollapsedFlagIsSharedAndResetsOnlyWithTheApplication) {
    start(AppRole::agent);
    toggleCollapsed();
    // At 700 the shell has no inline sidebar, and at 1280 it builds another. The collapsed flag
    // can only survive this because it lives in the provider and not in the widget.
    resizeWindow(700, 760);
    resizeWindow(1280, 760);
    finishAnimations();
    EXPECT_TRUE(sidebar()->isCollapsed()) << "a new inline sidebar keeps the flag";
    EXPECT_TRUE(container->read(sidebarCollapsedProvider));
}

TEST_F(SidebarTest, TheFooterShowsANewPresenceInPlace) {
    start(AppRole::agent);
    // A QPointer turns null when its object is destroyed, which is how the loop notices a footer
    // that was replaced instead of updated.
    const QPointer<UserFooter> footer = sidebar()->findChild<UserFooter*>();
    ASSERT_NE(footer, nullptr);
    // Two presences in turn make sure that at least the second is a real change, whatever the
    // profile started with.
    for (const AgentPresence presence : {AgentPresence::busy, AgentPresence::away}) {
        container->notifier(sessionControllerProvider).applyProfile(container->read(currentProfileProvider)->copyWith(presence));
        settle();
        // An object given to deleteLater() lives until its DeferredDelete event is handled.
        // Sending those events here makes a replaced footer vanish now; otherwise the pointer
        // could still look valid.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_FALSE(footer.isNull()) << "made again";
        EXPECT_EQ(footer->avatar()->presenceColor(), presence.color());
    }
}

TEST_F(SidebarTest, FooterShowsRoleAndExtension) {
    const Profile agent = test::profileFor(AppRole::agent, QStringLiteral("101"));
    EXPECT_EQ(UserFooter::roleLine(agent), QStringLiteral("Agent  -  x101"));
    EXPECT_EQ(UserFooter::roleLine(test::profileFor(AppRole::superAdmin)), QStringLiteral("Super Admin"));
}

TEST(SidebarIcons, EveryEntryShowsAGlyphOfTheIconFontAtRestAndWhenCurrent) {
    ASSERT_FALSE(MaterialIcons::family().isEmpty());
    // This gives the later checks their meaning: a name the font does not know is drawn letter by
    // letter, so a count of exactly one proves that the name was found as an icon.
    EXPECT_GT(test::iconFontGlyphs(QStringLiteral("no_such_icon")), 1) << "an unknown name is spelt out, not one glyph";
    for (const AppRole role : {AppRole::superAdmin, AppRole::admin, AppRole::agent, AppRole::member}) {
        for (const NavItem& item : navItemsFor(role)) {
            SCOPED_TRACE(item.path().toStdString());
            EXPECT_EQ(test::iconFontGlyphs(navGlyph(item.icon())), 1) << item.icon().toStdString();
            EXPECT_EQ(test::iconFontGlyphs(navGlyph(item.selectedIcon())), 1) << item.selectedIcon().toStdString();
        }
    }
    // The font's names differ from the navigation's: an "_outlined" ending may become "_outline"
    // or be dropped altogether, and a name without it stays as it is.
    EXPECT_EQ(navGlyph(QStringLiteral("person_outlined")), "person_outline");
    EXPECT_EQ(navGlyph(QStringLiteral("person")), "person");
    EXPECT_EQ(navGlyph(QStringLiteral("event_note_outlined")), "event_note");
}

}  // namespace
