#pragma once

#include "features/auth/domain/app_role.h"

#include <QString>

#include <optional>

namespace zelmo {

class Clock;
namespace routing {
class Location;
class RouteState;
}  // namespace routing
namespace state {
class ProviderContainer;
}

// Decides, for every navigation and every refresh, where the user may be: by the session, by the
// route access rules and by the payroll lock, read at the moment it runs. Returns the location to go
// to instead, or none to stay. A user whose own home page is refused has nowhere safe to be sent, so
// the guard refuses the navigation (it throws) and the router shows its not-found page in place.
class RouteGuard {
public:
    RouteGuard(state::ProviderContainer& container, const Clock& clock) : m_container(&container), m_clock(&clock) {}

    std::optional<QString> redirect(const routing::RouteState& state) const;

    // Where a role lands after signing in, and whenever it is refused a page.
    static QString homeFor(AppRole role);

private:
    std::optional<QString> redirectSignedIn(const routing::Location& location, const QString& path, AppRole role) const;
    bool payrollUnlocked() const;

    state::ProviderContainer* m_container;
    const Clock* m_clock;
};

}  // namespace zelmo
