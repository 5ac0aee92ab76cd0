/*
 * Checks which page widget the router view mounts for a location and whether the application shell
 * surrounds it. A test signs in a role through the router fixture, creates the view, navigates,
 * and then casts the current page to the screen class it expects. go() returns the location where
 * the navigation ended, so a redirect is told apart from a page that was mounted wrongly. The role
 * decides both which locations stay reachable and where the others lead.
 */
#include "router_fixture.h"

#include "features/attendance/presentation/attendance_screen.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/splash_screen.h"
#include "features/contacts/presentation/contacts_screen.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/membership/presentation/member_bills_screen.h"
#include "features/membership/presentation/member_dashboard_screen.h"
#include "features/membership/presentation/member_payment_history_screen.h"
#include "features/membership/presentation/member_private_leads_screen.h"
#include "features/membership/presentation/member_subscription_screen.h"
#include "features/membership/presentation/membership_admin_screen.h"
#include "features/payroll/presentation/payroll_gate_screen.h"
#include "features/permissions/presentation/permissions_screen.h"
#include "shared/widgets/not_found_screen.h"
#include "shell/app_shell.h"

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

using AppRouterViewTest = test::RouterFixture;

TEST_F(AppRouterViewTest, SignedInPagesSitInTheShellAndUnknownOnesShowNotFoundWithout) {
    signIn("agent");
    view();
    ASSERT_EQ(go("/attendance"), "/attendance");
    // One shell means the page sits inside the application frame; an empty list means it fills the
    // view by itself.
    EXPECT_EQ(view().shells().size(), 1u);
    EXPECT_NE(qobject_cast<AttendanceScreen*>(view().page()), nullptr);
    ASSERT_EQ(go("/contacts"), "/contacts");
    EXPECT_NE(qobject_cast<ContactsScreen*>(view().page()), nullptr);

    // An agent may open this path but no route matches it, so the location stays as requested
    // while the shell gives way to the not-found page.
    ASSERT_EQ(go("/contacts/42"), "/contacts/42");
    EXPECT_TRUE(view().shells().empty());
    EXPECT_NE(qobject_cast<NotFoundScreen*>(view().page()), nullptr);

    signIn("admin");
    // Members' pages are closed to an admin, so the navigation ends at the admin's home, the
    // dashboard, and not on a not-found page.
    ASSERT_EQ(go("/member/payment-history"), "/");
    EXPECT_NE(qobject_cast<DashboardScreen*>(view().page()), nullptr);

}

// Walks through the members' pages first, then signs in a super admin in the same view, so the
// later pages also show that the view follows a change of role.
TEST_F(AppRouterViewTest, MembershipPagesAreMountedForTheirRoles) {
    signIn("member");
    view();
    ASSERT_EQ(go("/member/dashboard"), "/member/dashboard");
    EXPECT_NE(qobject_cast<MemberDashboardScreen*>(view().page()), nullptr);
    ASSERT_EQ(go("/member/leads"), "/member/leads");
    EXPECT_NE(qobject_cast<MemberPrivateLeadsScreen*>(view().page()), nullptr);
    ASSERT_EQ(go("/member/subscription"), "/member/subscription");
    EXPECT_NE(qobject_cast<MemberSubscriptionScreen*>(view().page()), nullptr);
    // Payment history lists the payments sent, apart from the bills.
    ASSERT_EQ(go("/member/bills"), "/member/bills");
    EXPECT_NE(qobject_cast<MemberBillsScreen*>(view().page()), nullptr);
    ASSERT_EQ(go("/member/payment-history"), "/member/payment-history");
    EXPECT_NE(qobject_cast<MemberPaymentHistoryScreen*>(view().page()), nullptr);

    // Each administration route gives its title, which picks the section.
    signIn("super_admin");
    using Section = MembershipAdminScreen::Section;
    // Six routes share one screen class, so the cast alone could not tell them apart; the section
    // is compared as well. For example, /admin/billing has to give Section::billing.
    const std::pair<const char*, Section> admin[] = {
        {"/admin/members", Section::members},          {"/admin/subscription-plans", Section::plans},
        {"/admin/subscriptions", Section::subscriptions}, {"/admin/billing", Section::billing},
        {"/admin/payment-submissions", Section::payments}, {"/admin/payment-settings", Section::gcash},
    };
    for (const auto& [path, section] : admin) {
        ASSERT_EQ(go(QString::fromLatin1(path)), QString::fromLatin1(path));
        auto* screen = qobject_cast<MembershipAdminScreen*>(view().page());
        // Stops at a missing screen, because the next line dereferences it; the path in the
        // message names the failing entry.
        ASSERT_NE(screen, nullptr) << path;
        EXPECT_EQ(screen->section(), section) << path;
    }
}

TEST_F(AppRouterViewTest, SessionPagesStandAloneAndPermissionsIsMounted) {
    // No session has been set yet, so this is the starting state: the splash page without a shell.
    EXPECT_TRUE(view().shells().empty());
    EXPECT_NE(qobject_cast<SplashScreen*>(view().page()), nullptr);
    // The view already exists here, so it has to swap the splash page for the login page in
    // response to the session change, without a call to go().
    setSession(SessionState::signedOut());
    EXPECT_TRUE(view().shells().empty());
    EXPECT_NE(qobject_cast<LoginScreen*>(view().page()), nullptr);

    signIn("super_admin");
    ASSERT_EQ(go("/permissions"), "/permissions");
    EXPECT_EQ(view().shells().size(), 1u);
    EXPECT_NE(qobject_cast<PermissionsScreen*>(view().page()), nullptr);
    // Payroll opens behind its passcode gate.
    ASSERT_EQ(go("/payroll"), "/payroll/gate");
    // The payroll lock was not opened in this test, so even a super admin is led to the gate.
    EXPECT_NE(qobject_cast<PayrollGateScreen*>(view().page()), nullptr);
}

}  // namespace
