/*
 * Pins the navigation menu of each role and ties it to the route rules, so that no entry leads to
 * a page its role may not open. Several tests address entries by position, so reordering a menu
 * means updating the indexes here.
 */
#include "features/permissions/domain/navigation.h"
#include "features/permissions/domain/route_access.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace zelmo {
namespace {

// The access test at the end covers just these roles; a new role has to be added by hand.
const std::vector<AppRole> kRoles = {AppRole::superAdmin, AppRole::admin, AppRole::agent, AppRole::member};

QStringList labels(const std::vector<NavItem>& items) {
    QStringList out;
    for (const NavItem& item : items) {
        out << item.label();
    }
    return out;
}

TEST(Navigation, EntriesPerRole) {
    EXPECT_EQ(navItemsFor(AppRole::superAdmin).size(), 32u);
    EXPECT_EQ(navItemsFor(AppRole::admin).size(), 15u);
    EXPECT_EQ(navItemsFor(AppRole::member).size(), 8u);
    EXPECT_EQ(labels(navItemsFor(AppRole::agent)),
              QStringList({"Dashboard", "My Leads", "My Contacts", "Booking", "Calling Center", "SMS Center",
                           "My Call History", "Voicemail", "My SMS History", "My Recordings", "My Attendance",
                           "My Payslips", "Profile"}));
}

// The first four sections must be equal. Payslips is the eleventh entry under ADMINISTRATION for
// super admins, but an untitled section of its own for admins.
TEST(Navigation, AdminsShareTheManagementSectionsAndGetPayslipsOnTheirOwn) {
    const auto& superAdmin = navSectionsFor(AppRole::superAdmin);
    const auto& admin = navSectionsFor(AppRole::admin);
    // ASSERT on the sizes, because the indexing below would otherwise run past the end.
    ASSERT_EQ(superAdmin.size(), 6u);
    ASSERT_EQ(admin.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(admin[i].title(), superAdmin[i].title());
        EXPECT_EQ(admin[i].items(), superAdmin[i].items());
    }
    EXPECT_FALSE(superAdmin[0].title().has_value());
    EXPECT_EQ(superAdmin[5].title(), "ADMINISTRATION");
    EXPECT_EQ(superAdmin[5].items().at(10).path(), "/my-payslips");
    EXPECT_FALSE(admin[4].title().has_value());
    ASSERT_EQ(admin[4].items().size(), 1u);
    EXPECT_EQ(admin[4].items()[0].path(), "/my-payslips");
}

// One path may carry a different label per role, but its icon pair must not change with it.
TEST(Navigation, SharedPathsKeepTheirIconsUnderEveryLabel) {
    const NavItem adminHistory = navSectionsFor(AppRole::admin)[2].items()[3];
    const NavItem agentHistory = navItemsFor(AppRole::agent)[6];
    EXPECT_EQ(adminHistory.label(), "Call History");
    EXPECT_EQ(agentHistory.label(), "My Call History");
    EXPECT_EQ(agentHistory.path(), adminHistory.path());
    EXPECT_EQ(agentHistory.icon(), adminHistory.icon());
    EXPECT_EQ(agentHistory.selectedIcon(), adminHistory.selectedIcon());
}

TEST(Navigation, EveryEntryIsAGuardedPathTheRoleMayOpen) {
    for (const AppRole role : kRoles) {
        for (const NavItem& item : navItemsFor(role)) {
            SCOPED_TRACE(item.path().toStdString());
            EXPECT_TRUE(builtInRouteRoles().contains(item.path()));
            EXPECT_TRUE(canAccess(item.path(), role, std::nullopt));
            EXPECT_FALSE(item.icon().isEmpty());
            // Equal icons would leave the selected entry without an icon of its own.
            EXPECT_NE(item.icon(), item.selectedIcon());
        }
    }
}

}  // namespace
}  // namespace zelmo
