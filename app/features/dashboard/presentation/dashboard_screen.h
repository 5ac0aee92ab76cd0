#pragma once

#include "features/auth/domain/profile.h"

#include "state/provider_container.h"

#include <QWidget>

#include <optional>
#include <utility>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

// The staff home page: a greeting, the state of the user's line, their own attendance (agents), the
// callbacks due, and for super admins the floor's analytics of the last 30 days.
class DashboardScreen : public QWidget {
    Q_OBJECT
public:
    DashboardScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

private:
    void showProfile(const std::optional<Profile>& profile);

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    // What the page's blocks depend on: who is greeted and in which role. The line cards follow the
    // rest of the profile themselves.
    std::optional<std::pair<QString, AppRole>> m_shownFor;
    QWidget* m_page = nullptr;
    state::ProviderSubscription m_profileSubscription;
};

}  // namespace zelmo
