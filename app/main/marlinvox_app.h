#pragma once

#include "state/provider_subscription.h"

#include <QWidget>

#include <memory>

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class ToastHost;

// The application's root window: its title, the theme of the user's choice, the toasts and the
// router's page inside the busy overlay and the softphone host.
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
    routing::Router& router() const { return *m_router; }

private:
    // The view only borrows the router, so the window keeps it alive as long as itself.
    std::shared_ptr<routing::Router> m_router;
    ToastHost* m_toasts;
    state::ProviderSubscription m_themeMode;
};

}  // namespace zelmo
