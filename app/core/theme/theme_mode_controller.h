#pragma once

#include "core/theme/app_theme.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_mode.h"

#include "platform/preferences_store.h"
#include "state/notifier.h"
#include "state/notifier_provider.h"

#include <memory>

namespace zelmo {

// The theme mode as application state: a ThemeController over the user's preferences, so the
// choice is remembered under "marlinvox_theme_mode" and every watcher rebuilds when it changes.
class ThemeModeController : public state::Notifier<ThemeMode> {
public:
    // Reads the operating system's preference from the application palette, so it must be
    // created before a theme has been applied to the application.
    ThemeModeController();
    ThemeMode build(state::Ref& ref) override;

    void set(ThemeMode mode);
    // Dark becomes light; light and system become dark.
    void toggle();
    // The theme to draw with, resolving "system" through the operating system's preference.
    AppTheme theme() const;

private:
    PreferencesStore m_preferences;
    std::unique_ptr<ThemeController> m_controller;
};

inline const state::NotifierProvider<ThemeModeController> themeModeProvider{"themeMode"};

}  // namespace zelmo
