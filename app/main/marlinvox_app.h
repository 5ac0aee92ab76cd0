#pragma once

#include "state/provider_subscription.h"

#include <QWidget>

namespace zelmo {

namespace state {
class ProviderContainer;
}
class ToastHost;

// The application's root window: its title, the theme of the user's choice, the toasts and the
// page area.
class MarlinVoxApp : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kTitle = "Zelmo Call Center";

    explicit MarlinVoxApp(state::ProviderContainer& container, QWidget* parent = nullptr);

    ToastHost* toastHost() const { return m_toasts; }

private:
    ToastHost* m_toasts;
    state::ProviderSubscription m_themeMode;
};

}  // namespace zelmo
