#pragma once

#include "features/telnyx_settings/domain/telnyx_settings.h"

#include "state/async_value.h"
#include "state/provider_container.h"

#include <QWidget>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class SettingsForm;

// The telephony account's settings: readiness, the settings row, webhook addresses, diagnostics, the
// numbers' re-read from the provider and the balance. Super admins only.
class TelnyxSettingsScreen : public QWidget {
    Q_OBJECT
public:
    TelnyxSettingsScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    // The form, once the row has loaded.
    SettingsForm* form() const { return m_form; }

private:
    void showSettings(const state::AsyncValue<TelnyxSettings>& settings);

    state::ProviderContainer& m_container;
    QWidget* m_slot;
    QWidget* m_content = nullptr;
    SettingsForm* m_form = nullptr;
    state::ProviderSubscription m_settings;
};

}  // namespace zelmo
