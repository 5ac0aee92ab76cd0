#pragma once

#include "state/provider.h"
#include "state/provider_subscription.h"
#include "routing/router.h"

#include <memory>

namespace zelmo {

class Clock;
namespace state {
class ProviderContainer;
}

// The application's one router: every route and its screen, the shell around the signed-in pages,
// the not-found page, and the guard. It runs the guard again whenever the session, the payroll lock or
// the route overrides change, so a page the user may no longer see is left at once.
class AppRouter : public routing::Router {
    Q_OBJECT
public:
    AppRouter(state::ProviderContainer& container, const Clock& clock, QObject* parent = nullptr);

private:
    state::ProviderSubscription m_session;
    state::ProviderSubscription m_payrollLock;
    state::ProviderSubscription m_overrides;
};

// The router of the session: its pages and shell show one user's data, so the next session gets a new
// router, starting from the splash page, and the window a new view of it (see MarlinVoxApp).
extern const state::Provider<std::shared_ptr<routing::Router>> appRouterProvider;

}  // namespace zelmo
