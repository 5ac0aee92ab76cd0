/*
 * Composes the home page for the signed-in profile and rebuilds it when the name or role changes.
 * The profile listener hands each value to showProfile(), which compares it with what the page was
 * made for, deletes the outdated page and picks the new blocks by role. With no profile the screen
 * stays empty.
 */
#include "features/dashboard/presentation/dashboard_screen.h"

#include "features/auth/application/session_controller.h"
#include "features/dashboard/presentation/agent_attendance_card.h"
#include "features/dashboard/presentation/dashboard_line_cards.h"
#include "features/dashboard/presentation/due_callbacks_card.h"
#include "features/dashboard/presentation/super_admin_dashboard.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"

#include <QVBoxLayout>

namespace zelmo {
namespace {

// Decides both the header's subtitle and whether the attendance card is left out.
bool supervises(AppRole role) { return role == AppRole::superAdmin || role == AppRole::admin; }

}  // namespace

DashboardScreen::DashboardScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_profileSubscription = container.listen(
        currentProfileProvider, [this](const std::optional<Profile>& profile) { showProfile(profile); }, true);
}

void DashboardScreen::showProfile(const std::optional<Profile>& profile) {
    std::optional<std::pair<QString, AppRole>> shownFor;
    if (profile) {
        shownFor.emplace(profile->fullName(), profile->role());
    }
    // Other profile changes, such as presence, keep the page and the state of its blocks. Without
    // a page the check is passed over, which does no harm: deleting null does nothing.
    if (m_page && shownFor == m_shownFor) {
        return;
    }
    m_shownFor = shownFor;
    delete m_page;
    // Cleared at once, because the return for a missing profile would otherwise leave a dangling
    // pointer.
    m_page = nullptr;
    if (!profile) {
        return;
    }
    const AppRole role = profile->role();
    auto* rolePill = new AppPill(role.label(), AppColors::brand());
    // Greets by the text before the first space: "Ann Lee" becomes "Ann", and a name without
    // spaces is used whole.
    auto* header = new PageHeader(QStringLiteral("Welcome back, ") + profile->fullName().section(QLatin1Char(' '), 0, 0),
                                  supervises(role) ? QStringLiteral("Floor overview")
                                                   : QStringLiteral("Your line at a glance"),
                                  {rolePill});
    QList<QWidget*> blocks{header, new DashboardLineCards(m_container, m_router)};
    if (!supervises(role)) {
        blocks.append(new AgentAttendanceCard(m_container, m_router));
    }
    blocks.append(new DueCallbacksCard(m_container, m_router));
    // Admins get neither the attendance card nor the analytics, only the header, line cards and
    // callbacks.
    if (role == AppRole::superAdmin) {
        blocks.append(new SuperAdminDashboard(m_container, m_router));
    }
    m_page = new PageBody(blocks, true);
    layout()->addWidget(m_page);
}

}  // namespace zelmo
