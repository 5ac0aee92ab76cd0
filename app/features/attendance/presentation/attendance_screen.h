#pragma once

#include "features/auth/application/signed_in_user.h"

#include "state/provider_subscription.h"

#include <QWidget>

#include <optional>

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}

// "/attendance": admins and super admins get the monitor (AttendanceMonitorView), everyone else
// their own attendance (MyAttendanceView); nothing while nobody is signed in. The view is made
// again only when the role changes.
class AttendanceScreen : public QWidget {
    Q_OBJECT
public:
    AttendanceScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    // The view on show, or null.
    QWidget* view() const { return m_view; }

private:
    void showFor(const std::optional<SignedInUser>& user);

    state::ProviderContainer& m_container;
    QWidget* m_view = nullptr;
    std::optional<bool> m_supervisor;
    state::ProviderSubscription m_profileWatch;
};

}  // namespace zelmo
