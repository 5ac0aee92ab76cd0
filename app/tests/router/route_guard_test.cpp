#include "router_fixture.h"

#include "shared/widgets/not_found_screen.h"

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;
using namespace zelmo;

namespace {

using GuardTest = test::RouterFixture;

struct GuardCase {
    const char* session;  // "restoring", "signedOut" or a role
    const char* requested;
    const char* expected;
};

// Where one navigation ends, from a fresh start, for each kind of session.
TEST_F(GuardTest, WhereANavigationEnds) {
    const GuardCase cases[] = {
        // While restoring, the user waits on the splash page, which remembers where they were going.
        {"restoring", "/splash", "/splash"},
        {"restoring", "/login", "/login"},
        {"restoring", "/contacts", "/splash?from=%2Fcontacts"},
        {"restoring", "/sms?to=%2B1 555", "/splash?from=%2Fsms%3Fto%3D%252B1%20555"},
        // Signed out, everything but the login page leads to it, without a return location.
        {"signedOut", "/users", "/login"},
        {"signedOut", "/login", "/login"},
        {"signedOut", "/splash?from=%2Fcontacts", "/login"},
        {"signedOut", "/contacts/42", "/login"},
        // Signed in, the session pages lead on: to a permitted return location, otherwise home.
        {"agent", "/splash", "/"},
        {"member", "/login", "/member/dashboard"},
        {"agent", "/splash?from=%2Fcontacts", "/contacts"},
        {"agent", "/splash?from=%2Fsms%3Fto%3D%252B15551234", "/sms?to=%2B15551234"},
        {"member", "/splash?from=%2Fcall-history", "/call-history"},
        {"agent", "/splash?from=", "/"},
        {"agent", "/splash?from=%2Flogin", "/"},
        {"agent", "/splash?from=%2Fsplash%3Ffrom%3D%252Fcontacts", "/"},
        {"agent", "/login?from=%2Fsplash%2F", "/"},
        {"agent", "/splash?from=%2Fusers", "/"},
        {"member", "/splash?from=%2F", "/member/dashboard"},
        // Decoded once only, and only paths of this application.
        {"agent", "/splash?from=%zz", "/"},
        {"agent", "/splash?from=%C3%28", "/"},
        {"agent", "/splash?from=%252Fcontacts", "/"},
        {"agent", "/splash?from=%2Fcontacts%3Fx%3D%25zz", "/"},
        {"agent", "/splash?from=%2F%2Fevil.example", "/"},
        {"agent", "/splash?from=https%3A%2F%2Fx", "/"},
        {"agent", "/splash?from=contacts", "/"},
        // Pages the role may not open lead home.
        {"agent", "/users", "/"},
        {"agent", "/users/", "/"},
        {"admin", "/permissions", "/"},
        {"member", "/", "/member/dashboard"},
        {"super_admin", "/member/dashboard", "/"},
        {"super_admin", "/users", "/users"},
        // Payroll waits behind its gate while locked.
        {"super_admin", "/payroll", "/payroll/gate"},
        {"super_admin", "/payroll/gate", "/payroll/gate"},
        {"super_admin", "/payroll-security", "/payroll/gate"},
        {"admin", "/payroll-security", "/"},
        {"agent", "/payroll", "/"},
        // A permitted path that no route matches stays, for the not-found page.
        {"agent", "/contacts/42", "/contacts/42"},
    };
    for (const GuardCase& c : cases) {
        SCOPED_TRACE(std::string(c.session) + " at " + c.requested);
        const QString session = QString::fromLatin1(c.session);
        if (session == u"restoring") {
            setSession(SessionState::restoring());
        } else if (session == u"signedOut") {
            setSession(SessionState::signedOut());
        } else {
            signIn(c.session);
        }
        EXPECT_EQ(go(QString::fromUtf8(c.requested)), QString::fromUtf8(c.expected));
    }
}

TEST_F(GuardTest, StartsOnTheSplashPageAndReturnsToTheRequestedPageOnceRestored) {
    EXPECT_EQ(location(), "/splash");
    EXPECT_EQ(go("/contacts"), "/splash?from=%2Fcontacts");

    signIn("agent");
    EXPECT_EQ(location(), "/contacts");
}

TEST_F(GuardTest, RestoringIntoAPageTheRoleMayNotOpenLandsHome) {
    go("/reports");
    signIn("agent");
    EXPECT_EQ(location(), "/");
}

TEST_F(GuardTest, SigningOutLeavesForTheLoginPageAtOnce) {
    signIn("admin");
    EXPECT_EQ(go("/reports"), "/reports");

    setSession(SessionState::signedOut(QStringLiteral("This account has been deactivated.")));
    EXPECT_EQ(location(), "/login");

    // Signing in from the login page lands home, since the way to it carried no return location.
    signIn("admin");
    EXPECT_EQ(location(), "/");
}

TEST_F(GuardTest, PayrollOpensWhileUnlockedAndClosesWhenTheUnlockEnds) {
    signIn("super_admin");
    setPayroll(clock.now().addSecs(600));
    EXPECT_EQ(go("/payroll"), "/payroll");
    // Payroll security has no page of its own, so once past the lock it is simply not found.
    EXPECT_EQ(go("/payroll-security"), "/payroll-security");

    EXPECT_EQ(go("/payroll"), "/payroll");
    setPayroll(std::nullopt);
    EXPECT_EQ(location(), "/payroll/gate");

    // An unlock whose time has run out counts as locked even before anything announces it.
    setPayroll(clock.now().addSecs(60));
    EXPECT_EQ(go("/payroll"), "/payroll");
    clock.advance(61s);
    EXPECT_EQ(go("/payroll"), "/payroll/gate");
}

TEST_F(GuardTest, FollowsTheRouteOverrides) {
    signIn("agent");
    EXPECT_EQ(go("/contacts"), "/contacts");
    EXPECT_EQ(go("/reports"), "/");

    // A reload of the overrides moves the user off a page that has just been closed to them.
    setOverrides({{QStringLiteral("/contacts"), {AppRole::superAdmin, AppRole::admin}},
                  {QStringLiteral("/reports"), {AppRole::agent}}});
    EXPECT_EQ(go("/contacts"), "/");
    EXPECT_EQ(go("/reports"), "/reports");
    setOverrides({{QStringLiteral("/reports"), {}}});
    EXPECT_EQ(location(), "/");
}

// Sending such a user home would only bounce them back; they see the not-found page where they are.
TEST_F(GuardTest, ARoleShutOutOfItsHomePageStaysWhereItIsOnTheNotFoundPage) {
    setOverrides({{QStringLiteral("/"), {AppRole::superAdmin}}});
    signIn("agent");
    EXPECT_EQ(location(), "/splash");
    EXPECT_EQ(go("/users"), "/users");
    EXPECT_TRUE(view().shells().empty());
    EXPECT_NE(qobject_cast<NotFoundScreen*>(view().page()), nullptr);
    EXPECT_EQ(go("/"), "/");
    EXPECT_NE(qobject_cast<NotFoundScreen*>(view().page()), nullptr);

    // Pages the role may open still open.
    EXPECT_EQ(go("/contacts"), "/contacts");
    EXPECT_EQ(view().shells().size(), 1u);
}

}  // namespace
