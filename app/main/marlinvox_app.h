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

    ToastHost* toastHost() const { return m_toasts; }
    routing::Router& router() const { return *m_router; }

private:
    // The view only borrows the router, so the window keeps it alive as long as itself.
    std::shared_ptr<routing::Router> m_router;
    ToastHost* m_toasts;
    state::ProviderSubscription m_themeMode;
};

}  // namespace zelmo
