/*
 * Chooses the attendance view for the signed-in user's role and swaps it in whenever that choice
 * changes.
 */
#include "features/attendance/presentation/attendance_screen.h"

#include "features/attendance/presentation/attendance_monitor_view.h"
#include "features/attendance/presentation/my_attendance_view.h"
#include "features/auth/application/signed_in_user.h"

#include "shared/widgets/widget_slot.h"
#include "state/provider_container.h"

namespace zelmo {

AttendanceScreen::AttendanceScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent), m_container(container) {
    WidgetSlot::layoutOf(this);
    m_profileWatch = container.listen(
        signedInUserProvider, [this](const std::optional<SignedInUser>& user) { showFor(user); }, true);
}

void AttendanceScreen::showFor(const std::optional<SignedInUser>& user) {
    const std::optional<bool> supervisor =
        user ? std::optional(user->role == AppRole::admin || user->role == AppRole::superAdmin) : std::nullopt;
    // Two empty optionals compare equal, so staying signed out stops here. So does a change from
    // admin to super admin: both give true, and the view with its state is kept.
    if (supervisor == m_supervisor && (m_view || !supervisor)) {
        return;
    }
    m_supervisor = supervisor;
    QWidget* next = nullptr;
    if (supervisor) {
        next = *supervisor ? static_cast<QWidget*>(new AttendanceMonitorView(m_container)) : new MyAttendanceView(m_container);
    }
    WidgetSlot::replace(this, m_view, next);
    m_view = next;
}

}  // namespace zelmo
