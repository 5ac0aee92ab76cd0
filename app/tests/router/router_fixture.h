#pragma once

#include "features/auth/application/session_controller.h"
#include "features/payroll/application/payroll_unlock_controller.h"
#include "features/permissions/domain/route_access.h"
#include "shell/router/app_router.h"

#include "base/manual_clock.h"
#include "routing/router_view.h"
#include "state/provider_container.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

namespace zelmo::test {

// A session that the test sets by hand.
class FakeSession : public SessionController {
public:
    SessionState build(state::Ref&) override { return SessionState::restoring(); }
    void set(SessionState next) { setState(std::move(next)); }
};

// A payroll lock that the test opens and closes by hand.
class FakePayrollLock : public PayrollUnlockController {
public:
    void set(PayrollUnlockState next) { setState(std::move(next)); }
};

// A signed-in profile of `role` ("super_admin", "admin", "agent", "member").
Profile profileWithRole(const char* role);

// The application's router over a hand-set session, payroll lock and route overrides, on a manual clock.
// The router is made on first use, so a test can set the scene before the initial navigation.
class RouterFixture : public ::testing::Test {
protected:
    RouterFixture();
    ~RouterFixture() override;

    AppRouter& router();
    // A view of the router in a shown window.
    routing::RouterView& view();
    QString go(const QString& location);
    QString location() { return router().currentLocation().text(); }

    void setSession(SessionState session) {
        static_cast<FakeSession&>(container.notifier(sessionControllerProvider)).set(std::move(session));
    }
    void signIn(const char* role) { setSession(SessionState::active(profileWithRole(role))); }
    // Payroll open until `until`, or locked without it.
    void setPayroll(std::optional<QDateTime> until);
    // Stores `overrides` and reloads them, as the permissions page does after a change.
    void setOverrides(RouteOverrides next);

    ManualClock clock;
    RouteOverrides overrides;
    std::chrono::milliseconds overrideDelay{0};
    int overrideLoads = 0;
    bool failOverrides = false;
    state::ProviderContainer container;

private:
    std::unique_ptr<AppRouter> m_router;
    std::unique_ptr<QWidget> m_window;
    routing::RouterView* m_view = nullptr;
};

}  // namespace zelmo::test
