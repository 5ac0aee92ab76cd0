/*
 * Checks which roles may open which paths through canAccess. The first test uses the built-in
 * table alone, the second passes overrides that take the place of single entries, and the third
 * shows the few paths a super admin keeps whatever the overrides say. In each case the query and
 * one trailing slash are dropped before the path is looked up.
 */
#include "features/permissions/domain/route_access.h"

#include <gtest/gtest.h>

namespace zelmo {
namespace {

TEST(RouteAccess, BuiltInTable) {
    // Pins the size of the table, so adding or removing a route fails here until the number is
    // changed with it.
    EXPECT_EQ(builtInRouteRoles().size(), 40u);
    struct Case {
        const char* path;
        AppRole role;
        bool allowed;
    };
    const std::vector<Case> cases = {
        {"/reports", AppRole::agent, false},
        {"/reports", AppRole::admin, true},
        {"/", AppRole::member, false},
        {"/calling", AppRole::member, true},
        {"/member/bills", AppRole::superAdmin, false},
        {"/admin/members", AppRole::admin, false},
        {"/contacts/", AppRole::member, false},
        {"/contacts?q=ana", AppRole::member, false},
        {"/contacts?q=ana", AppRole::agent, true},
        {"/contacts//", AppRole::member, true},    // only one slash is dropped: unknown path
        {"/contacts/42", AppRole::member, true},   // not in the table: the router shows not-found
        {"/?tab=calls", AppRole::member, false},
    };
    for (const auto& c : cases) {
        // std::nullopt means there are no overrides, so the built-in table alone decides.
        EXPECT_EQ(canAccess(QString::fromLatin1(c.path), c.role, std::nullopt), c.allowed)
            << c.path << " as " << AppRole(c.role).wire().toStdString();
    }
}

TEST(RouteAccess, OverridesReplaceTheBuiltInEntry) {
    // An override is the whole list for its path and is not merged with the built-in roles:
    // "/reports" now refuses even admins, and the empty list closes "/sms" to everyone. A
    // requested "/audit/" is looked up as "/audit", so the key with a slash is never found.
    const RouteOverrides overrides = {
        {QStringLiteral("/reports"), {AppRole::agent}},
        {QStringLiteral("/sms"), {}},
        {QStringLiteral("/audit/"), {AppRole::agent}},  // stored with a slash: never matches
    };
    EXPECT_TRUE(canAccess(QStringLiteral("/reports"), AppRole::agent, overrides));
    EXPECT_FALSE(canAccess(QStringLiteral("/reports"), AppRole::admin, overrides));
    EXPECT_FALSE(canAccess(QStringLiteral("/reports/"), AppRole::superAdmin, overrides));
    for (const AppRole role : {AppRole::superAdmin, AppRole::admin, AppRole::agent, AppRole::member}) {
        EXPECT_FALSE(canAccess(QStringLiteral("/sms"), role, overrides));
    }
    EXPECT_FALSE(canAccess(QStringLiteral("/audit"), AppRole::agent, overrides));
    EXPECT_TRUE(canAccess(QStringLiteral("/leads"), AppRole::agent, overrides));  // not overridden
}

TEST(RouteAccess, SuperAdminsCannotBeLockedOutOfTheEssentials) {
    RouteOverrides closed;
    for (const char* path : {"/", "/users", "/permissions", "/profile", "/audit"}) {
        closed[QString::fromLatin1(path)] = {AppRole::admin};
    }
    // The lock is tested after the path is reduced, so "/users/" and "/permissions?x=1" are held
    // open like their plain forms.
    for (const char* path : {"/", "/users/", "/permissions?x=1", "/profile"}) {
        EXPECT_TRUE(canAccess(QString::fromLatin1(path), AppRole::superAdmin, closed)) << path;
    }
    // "/audit" is outside the locked paths, so its override holds for super admins too. The lock
    // on "/profile" helps no other role.
    EXPECT_FALSE(canAccess(QStringLiteral("/audit"), AppRole::superAdmin, closed));
    EXPECT_FALSE(canAccess(QStringLiteral("/profile"), AppRole::agent, closed));
    EXPECT_TRUE(isLockedForSuperAdmin(QStringLiteral("/users")));
    EXPECT_FALSE(isLockedForSuperAdmin(QStringLiteral("/reports")));
}

}  // namespace
}  // namespace zelmo
