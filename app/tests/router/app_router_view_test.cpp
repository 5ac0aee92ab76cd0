#include "router_fixture.h"

#include "features/attendance/presentation/attendance_screen.h"
#include "features/contacts/presentation/contacts_screen.h"
#include "features/dashboard/presentation/dashboard_screen.h"
#include "features/payroll/presentation/payroll_gate_screen.h"
#include "features/permissions/presentation/permissions_screen.h"
#include "features/auth/presentation/login_screen.h"
#include "features/auth/presentation/splash_screen.h"
#include "shared/widgets/app_shell.h"
#include "shared/widgets/module_placeholder.h"
#include "shared/widgets/not_found_screen.h"

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

using AppRouterViewTest = test::RouterFixture;

QString placeholderTitle(QWidget* page) {
    auto* placeholder = qobject_cast<ModulePlaceholder*>(page);
    return placeholder ? placeholder->title() : QStringLiteral("(not a placeholder)");
}

TEST_F(AppRouterViewTest, SignedInPagesSitInTheShellAndUnknownOnesShowNotFoundWithout) {
    signIn("agent");
    view();
    ASSERT_EQ(go("/attendance"), "/attendance");
    EXPECT_EQ(view().shells().size(), 1u);
    EXPECT_NE(qobject_cast<AttendanceScreen*>(view().page()), nullptr);
    ASSERT_EQ(go("/contacts"), "/contacts");
    EXPECT_NE(qobject_cast<ContactsScreen*>(view().page()), nullptr);

    ASSERT_EQ(go("/contacts/42"), "/contacts/42");
    EXPECT_TRUE(view().shells().empty());
    EXPECT_NE(qobject_cast<NotFoundScreen*>(view().page()), nullptr);

    signIn("admin");
    ASSERT_EQ(go("/member/payment-history"), "/");
    EXPECT_NE(qobject_cast<DashboardScreen*>(view().page()), nullptr);

    // A page not built yet is titled as the navigation lists it to the signed-in role.
    signIn("super_admin");
    ASSERT_EQ(go("/admin/members"), "/admin/members");
    EXPECT_EQ(placeholderTitle(view().page()), "Members");
}

TEST_F(AppRouterViewTest, SessionPagesStandAloneAndPermissionsIsMounted) {
    EXPECT_TRUE(view().shells().empty());
    EXPECT_NE(qobject_cast<SplashScreen*>(view().page()), nullptr);
    setSession(SessionState::signedOut());
    EXPECT_TRUE(view().shells().empty());
    EXPECT_NE(qobject_cast<LoginScreen*>(view().page()), nullptr);

    signIn("super_admin");
    ASSERT_EQ(go("/permissions"), "/permissions");
    EXPECT_EQ(view().shells().size(), 1u);
    EXPECT_NE(qobject_cast<PermissionsScreen*>(view().page()), nullptr);
    // Payroll opens behind its passcode gate.
    ASSERT_EQ(go("/payroll"), "/payroll/gate");
    EXPECT_NE(qobject_cast<PayrollGateScreen*>(view().page()), nullptr);
}

}  // namespace
