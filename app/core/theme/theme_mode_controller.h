#pragma once

#include "core/theme/app_theme.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_mode.h"

#include "platform/preferences_store.h"
#include "platform/system_color_scheme.h"
#include "state/notifier.h"
#include "state/notifier_provider.h"

#include <functional>
#include <memory>

namespace zelmo {

// The chosen mode and whether it draws dark now. Reads as the mode; in "system" mode a switch of the
// operating system changes `dark`, so every watcher follows it.
struct ThemeModeState {
    ThemeMode mode = ThemeMode::Light;
    bool dark = false;

    operator ThemeMode() const { return mode; }  // implicit: watchers compare and switch on the mode
    bool operator==(const ThemeModeState&) const = default;
};

// The theme mode as application state: a ThemeController over the user's preferences, so the
// choice is remembered under "marlinvox_theme_mode" and every watcher rebuilds when it changes.
class ThemeModeController : public state::Notifier<ThemeModeState> {
public:
    // `systemPrefersDark` reads the operating system's preference, first when this is created and
    // again whenever the platform announces a theme switch; the default reads the platform palette.
    explicit ThemeModeController(std::function<bool()> systemPrefersDark = &SystemColorScheme::platformPrefersDark);
    ThemeModeState build(state::Ref& ref) override;

    void set(ThemeMode mode);
    // Dark becomes light; light and system become dark.
    void toggle();
    // The theme to draw with, resolving "system" through the operating system's preference.
    AppTheme theme() const;

private:
    ThemeModeState current() const;

    PreferencesStore m_preferences;
    std::unique_ptr<SystemColorScheme> m_system;
    std::unique_ptr<ThemeController> m_controller;
};

inline const state::NotifierProvider<ThemeModeController> themeModeProvider{"themeMode", state::global};

}  // namespace zelmo
