/*
 * Builds the permissions page and keeps it in step with two providers. The constructor makes one
 * PermissionGroup for each section and then subscribes: the profile decides whether the switches
 * can be turned, and the stored overrides decide what they show. present() chooses between
 * skeleton, groups and error from the state it is given. Refresh and the error's retry only
 * invalidate the overrides provider, and the outcome comes back through present().
 */
#include "features/permissions/presentation/permissions_screen.h"

#include "core/errors/app_failure.h"
#include "features/auth/application/session_controller.h"
#include "features/permissions/application/permission_providers.h"
#include "features/permissions/presentation/permission_sections.h"
#include "features/permissions/presentation/widgets/permission_group.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/table_skeleton.h"

#include "state/provider_container.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

const QString kNote = QStringLiteral(
    "This controls the sidebar and which pages a role can open. It does NOT change what the database allows: "
    "row-level security still decides what data each role can read and write. Use this to tidy what people see, "
    "not to secure what they can do.");

}  // namespace

PermissionsScreen::PermissionsScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_skeleton(new TableSkeleton(8, 4, nullptr, container.read(uiClockProvider))),
      m_errorSlot(new QWidget),
      m_groupColumn(new QWidget) {
    auto* refresh = PageHeader::actionButton(MaterialIcons::icon(u"refresh", AppColors::brand()),
                                             QStringLiteral("Refresh"), true);
    connect(refresh, &QPushButton::clicked, this, &PermissionsScreen::reload);
    auto* header = new PageHeader(QStringLiteral("Permissions"), QStringLiteral("Which roles can reach which screens"),
                                  {refresh});
    auto* note = new InfoNote(kNote, MaterialIcons::icon(u"warning"), AppColors::warning());

    auto* column = new QVBoxLayout(m_groupColumn);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(PageBody::kSpacing);
    // The groups are made before the two subscriptions below, because both callbacks loop over
    // m_groups. A callback that ran earlier would reach no group.
    for (const PermissionSection& section : permissionSections()) {
        auto* group = new PermissionGroup(section, container, m_groupColumn);
        column->addWidget(group);
        m_groups.push_back(group);
    }

    (new QVBoxLayout(m_errorSlot))->setContentsMargins(0, 0, 0, 0);
    auto* page = new PageBody({header, note, m_skeleton, m_errorSlot, m_groupColumn}, true, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(page);

    // The callbacks capture this. The two subscriptions are the last members declared, so they are
    // destroyed first, while m_groups still exists.
    m_profile = container.listen(
        currentProfileProvider,
        [this](const std::optional<Profile>& profile) {
            // A missing profile counts as not being a super admin, so the switches stay disabled
            // when nobody is signed in.
            const bool superAdmin = profile && profile->role() == AppRole::superAdmin;
            for (PermissionGroup* group : m_groups) {
                group->setEditable(superAdmin);
            }
        },
        true);
    m_permissions = container.listen(
        featurePermissionsProvider,
        [this](const state::AsyncValue<RouteOverrides>& permissions) { present(permissions); }, true);
}

// A reload keeps the last loaded groups on screen; only the first load shows the skeleton.
void PermissionsScreen::present(const state::AsyncValue<RouteOverrides>& permissions) {
    // The old error may be running its own "Try again" click, so it goes once control is back.
    if (m_error) {
        // deleteLater() waits for the event loop, so the old error is hidden now to keep it from
        // showing beside the new state.
        m_error->hide();
        m_error->deleteLater();
        // The QPointer would turn null only when the deletion runs. Clearing it here lets a new
        // error take its place within this same call.
        m_error = nullptr;
    }
    m_skeleton->setVisible(permissions.isLoading());
    m_groupColumn->setVisible(permissions.hasValue());
    // A value is tried before an error, so a state that carries both shows the groups and no error
    // message.
    if (const std::optional<RouteOverrides> overrides = permissions.valueOrNull()) {
        for (PermissionGroup* group : m_groups) {
            group->showAccess(overrides);
        }
    } else if (permissions.hasError()) {
        m_error = EmptyState::error(AppFailure::from(permissions.error()).message(), [this] { reload(); });
        m_errorSlot->layout()->addWidget(m_error);
    }
}

void PermissionsScreen::reload() {
    // Nothing is redrawn here. The subscription made in the constructor hands the new state to
    // present().
    m_container.invalidate(featurePermissionsProvider);
}

}  // namespace zelmo
