#pragma once

#include "features/permissions/domain/route_access.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QPointer>
#include <QWidget>

#include <vector>

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class EmptyState;
class PermissionGroup;
class TableSkeleton;

// Lets a super admin choose which roles may open which screens: the stored overrides of the built-in
// access, one card per navigation group with a switch per role. It only tidies what people see; the
// backend's row security still decides what data each role reaches, as the page says.
class PermissionsScreen : public QWidget {
    Q_OBJECT
public:
    PermissionsScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    const std::vector<PermissionGroup*>& groups() const { return m_groups; }

private:
    void present(const state::AsyncValue<RouteOverrides>& permissions);
    void reload();

    state::ProviderContainer& m_container;
    TableSkeleton* m_skeleton;
    QWidget* m_errorSlot;
    QWidget* m_groupColumn;
    QPointer<EmptyState> m_error;
    std::vector<PermissionGroup*> m_groups;
    state::ProviderSubscription m_permissions;
    state::ProviderSubscription m_profile;
};

}  // namespace zelmo
