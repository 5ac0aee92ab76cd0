#pragma once

#include "core/theme/theme_mode_controller.h"

#include "state/provider_subscription.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class SessionState;
class ToastHost;

// The application's root window: its title, the theme of the user's choice, the toasts and, for each
// session, the session's router and its page inside the busy overlay and the softphone host.
//
// A session here lasts while one user is signed in, and so does the time between two users. When
// the signed-in user changes (someone signs in or out, or the backend ends the session) the window
// drops the session's widgets, ends the container's session scope, and builds them all anew for the
// next user: nothing drawn, counted, cached or streamed for one user is left for the next.
class MarlinVoxApp : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Zelmo Call Center";

    explicit MarlinVoxApp(state::ProviderContainer& container, QWidget* parent = nullptr);

    // The smallest window the application lays out in.
    static constexpr QSize kSmallest{360, 480};

    // Pages taller or wider than the window scroll or are cut inside it; none of them makes the
    // window grow, which changes size only when the user resizes it.
    QSize minimumSizeHint() const override { return kSmallest; }

    ToastHost* toastHost() const { return m_toasts; }
    // The current session's router.
    routing::Router& router() const { return *m_router; }

private:
    // Who the shown session belongs to: the signed-in user's id, or none between users.
    static std::optional<QString> ownerOf(const SessionState& session);
    void followSession(const SessionState& session);
    // Takes the session's widgets out of the window and disposes the session's providers.
    void endSession();
    void showSession();

    state::ProviderContainer& m_container;
    ToastHost* m_toasts;
    state::ProviderSubscription m_session;
    std::optional<QString> m_owner;
    bool m_showPending = false;
    // The session's part of the window.
    std::shared_ptr<routing::Router> m_router;
    QPointer<QWidget> m_pages;
    state::ProviderSubscription m_themeMode;
    std::optional<ThemeModeState> m_appliedTheme;
};

}  // namespace zelmo
