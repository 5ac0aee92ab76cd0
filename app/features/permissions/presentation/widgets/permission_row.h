#pragma once

#include "features/auth/domain/app_role.h"
#include "features/permissions/domain/route_access.h"
#include "features/permissions/presentation/permission_sections.h"

#include <QCoroTask>
#include <QWidget>

#include <array>
#include <optional>

class QCheckBox;

namespace zelmo {

namespace state {
class ProviderContainer;
}

// One screen of the permissions page: its label and path, and a switch per role. A switch shows what
// is stored, never the change being saved; while a save runs the row's switches wait for it.
class PermissionRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kRoleColumnWidth = 120;

    // The role columns, in order.
    static const std::array<AppRole, 4>& roleColumns();

    PermissionRow(PermissionEntry entry, state::ProviderContainer& container, QWidget* parent = nullptr);

    // Shows the roles allowed on this row's path: the stored override when there is one, else the
    // built-in access.
    void showAccess(const std::optional<RouteOverrides>& overrides);
    // Only super admins change access; everyone else sees the switches without turning them.
    void setEditable(bool editable);

    const PermissionEntry& entry() const { return m_entry; }
    QCheckBox* switchFor(AppRole role) const;
    bool isBusy() const { return m_busy; }

private:
    QCoro::Task<> toggle(AppRole role, bool enabled);
    void updateSwitches();

    PermissionEntry m_entry;
    state::ProviderContainer& m_container;
    std::array<QCheckBox*, 4> m_switches{};
    bool m_editable = false;
    bool m_busy = false;
};

}  // namespace zelmo
