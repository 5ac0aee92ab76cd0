/*
 * Shows one screen with a switch per role and saves a change when a switch is clicked.
 * showAccess() sets the switches from the stored override or the built-in roles, while
 * updateSwitches() alone decides which of them can be used, from the editable flag, the busy flag
 * and the locked paths. A click is undone on screen at once and starts toggle(), and the new state
 * arrives later through showAccess().
 */
#include "features/permissions/presentation/widgets/permission_row.h"

#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "features/permissions/application/permission_change.h"
#include "shared/widgets/app_check_box.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <exception>

namespace zelmo {

const std::array<AppRole, 4>& PermissionRow::roleColumns() {
    // The order must match AppRole::index(). The constructor fills m_switches by position in this
    // array, but switchFor() reads it by the role's index.
    static const std::array<AppRole, 4> roles{AppRole::superAdmin, AppRole::admin, AppRole::agent, AppRole::member};
    return roles;
}

PermissionRow::PermissionRow(PermissionEntry entry, state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_entry(std::move(entry)), m_container(container) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 6, 0, 6);
    row->setSpacing(0);

    auto* names = new QVBoxLayout;
    names->setSpacing(2);
    auto* label = new PlainLabel(m_entry.label, this);
    auto* path = new PlainLabel(m_entry.path, this);
    path->setFont(Typography::caption());
    Typography::setMuted(path);
    names->addWidget(label);
    names->addWidget(path);
    row->addLayout(names, 1);

    for (std::size_t column = 0; column < m_switches.size(); ++column) {
        const AppRole role = roleColumns()[column];
        auto* toggleSwitch = new AppCheckBox(QString(), this);
        toggleSwitch->setObjectName(role.wire());
        toggleSwitch->setAccessibleName(QStringLiteral("%1: %2").arg(m_entry.label, role.label()));
        // clicked is emitted for the user's action and not for setChecked(), so neither the reset
        // below nor showAccess() starts a save.
        connect(toggleSwitch, &QCheckBox::clicked, this, [this, toggleSwitch, role](bool enabled) {
            // The stored state stays on show until the reload after the save brings the new one.
            toggleSwitch->setChecked(!enabled);
            toggle(role, enabled);
        });
        auto* cell = new QWidget(this);
        cell->setFixedWidth(kRoleColumnWidth);
        auto* centred = new QHBoxLayout(cell);
        centred->setContentsMargins(0, 0, 0, 0);
        centred->addWidget(toggleSwitch, 0, Qt::AlignCenter);
        row->addWidget(cell);
        m_switches[column] = toggleSwitch;
    }
    // m_editable starts as false, so every switch is disabled until setEditable(true) is called.
    updateSwitches();
}

QCheckBox* PermissionRow::switchFor(AppRole role) const {
    return m_switches[static_cast<std::size_t>(role.index())];
}

void PermissionRow::showAccess(const std::optional<RouteOverrides>& overrides) {
    const bool stored = overrides && overrides->contains(m_entry.path);
    // The override is used alone and never merged with the built-in entry. With "/reports" stored
    // as {agent}, only the agent switch is on.
    const RouteRoles& source = stored ? *overrides : builtInRouteRoles();
    const auto found = source.find(m_entry.path);
    // This is a copy, because a role may be added below and the shared table must not change.
    RoleSet roles = found != source.end() ? found->second : RoleSet{};
    // The access rules never shut a super admin out of these pages, whatever is stored.
    if (isLockedForSuperAdmin(m_entry.path)) {
        roles.insert(AppRole::superAdmin);
    }
    for (const AppRole role : roleColumns()) {
        switchFor(role)->setChecked(roles.contains(role));
    }
}

void PermissionRow::setEditable(bool editable) {
    m_editable = editable;
    updateSwitches();
}

void PermissionRow::updateSwitches() {
    for (const AppRole role : roleColumns()) {
        // Only the super admin switch is held on a locked path; the other roles of that row can
        // still be changed.
        const bool locked = role == AppRole::superAdmin && isLockedForSuperAdmin(m_entry.path);
        switchFor(role)->setEnabled(m_editable && !m_busy && !locked);
    }
}

QCoro::Task<> PermissionRow::toggle(AppRole role, bool enabled) {
    // Set before the first suspension, so a second click on this row cannot start another save
    // meanwhile.
    m_busy = true;
    updateSwitches();
    std::exception_ptr failure;
    try {
        const auto job = startSessionJob<PermissionChange>(m_container, ActionReporter(this), m_entry.path, role, enabled);
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        // Leaves before the lines below, which use the row and its members.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        AppToast::error(this, failure);
    }
    // Reached after success and after a reported failure alike, so a failed save does not leave
    // the row disabled.
    m_busy = false;
    updateSwitches();
}

}  // namespace zelmo
