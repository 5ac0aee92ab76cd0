#include "main/marlinvox_app.h"

#include "core/notifications/toast_host.h"
#include "core/theme/theme_transition.h"
#include "features/auth/application/session_controller.h"
#include "features/auth/application/session_operations.h"
#include "features/softphone/presentation/softphone_provider_host.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/auth_busy_overlay.h"
#include "shell/router/app_router.h"

#include "routing/router_view.h"
#include "state/provider_container.h"

#include <QApplication>
#include <QMetaObject>
#include <QVBoxLayout>

#include <utility>

namespace zelmo {

MarlinVoxApp::MarlinVoxApp(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_toasts(new ToastHost(this)) {
    setWindowTitle(QString::fromLatin1(kTitle));
    (new QVBoxLayout(this))->setContentsMargins(0, 0, 0, 0);
    // Listening before any page does, so the end of a session comes before its pages hear of the next.
    m_session = container.listen(sessionControllerProvider,
                                 [this](const SessionState& session) { followSession(session); });
    m_owner = ownerOf(container.read(sessionControllerProvider));
    // A sign-out waiting for the session's actions says so.
    connect(container.read(sessionOperationsProvider).get(), &SessionOperations::finishing, m_toasts,
            [this](int count) { m_toasts->show(ToastKind::info, SessionOperations::finishingNotice(count)); });
    showSession();
}

std::optional<QString> MarlinVoxApp::ownerOf(const SessionState& session) {
    const std::optional<Profile> profile = session.profile();
    return profile ? std::optional(profile->id()) : std::nullopt;
}

void MarlinVoxApp::followSession(const SessionState& session) {
    std::optional<QString> owner = ownerOf(session);
    if (owner == m_owner) {
        return;
    }
    m_owner = std::move(owner);
    endSession();
    // The next session's pages are built once control is back in the event loop, outside the click
    // or the reply that changed the session. Several changes before then make one new session.
    if (!std::exchange(m_showPending, true)) {
        QMetaObject::invokeMethod(this, [this] {
            m_showPending = false;
            // The retired pages may have built providers meanwhile, still answering to the changes
            // of the session itself; those go too, before the next user's pages exist.
            m_container.endSession();
            showSession();
        }, Qt::QueuedConnection);
    }
}

void MarlinVoxApp::endSession() {
    if (m_pages) {
        // The pages go once the event loop is back (one of them may be handling the click that ended
        // the session), and the router their view borrows with them. Hidden now, and deaf: everything
        // they listen to but the global state is disposed below.
        m_pages->hide();
        m_pages->deleteLater();
        connect(m_pages, &QObject::destroyed, [router = m_router] {});
    }
    m_toasts->endSession();
    m_themeMode.reset();
    m_container.endSession();
}

void MarlinVoxApp::showSession() {
    m_router = m_container.read(appRouterProvider);
    // The theme is read from the preferences again; only a change of it runs the transition.
    ThemeModeController& theme = m_container.notifier(themeModeProvider);
    m_themeMode = m_container.listen(
        themeModeProvider,
        [this, &theme, clock = m_container.read(uiClockProvider)](const ThemeModeState& mode) {
            if (std::exchange(m_appliedTheme, mode) != mode) {
                ThemeTransition::run(*this, [&theme] { theme.theme().applyTo(*qApp); }, *clock);
            }
        },
        true);
    // The busy cover lies over every page, the splash and login pages included, and the softphone
    // host around it all.
    m_pages = new SoftphoneProviderHost(
        m_container, new AuthBusyOverlay(m_container, new routing::RouterView(*m_router)), this);
    layout()->addWidget(m_pages);
}

}  // namespace zelmo
