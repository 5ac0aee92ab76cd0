/*
 * A label that follows the session provider: each state it is told of goes through describe() and
 * replaces the text.
 */
#include "main/session_status_page.h"

#include "features/auth/application/session_controller.h"

#include "state/provider_container.h"

namespace zelmo {

SessionStatusPage::SessionStatusPage(state::ProviderContainer& container, QWidget* parent) : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setProperty("role", "title");
    m_session = container.listen(
        sessionControllerProvider, [this](const SessionState& session) { setText(describe(session)); }, true);
}

// The profile is tested first, so the restoring text can show only while there is none.
QString SessionStatusPage::describe(const SessionState& session) {
    if (const std::optional<Profile> profile = session.profile()) {
        // One arg() call fills both places, so a name containing "%2" stays as typed.
        return QStringLiteral("Signed in as %1 (%2)").arg(profile->fullName(), profile->role().label());
    }
    return session.isRestoring() ? QStringLiteral("Restoring your session…") : QStringLiteral("Signed out");
}

}  // namespace zelmo
