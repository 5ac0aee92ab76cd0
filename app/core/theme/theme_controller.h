#pragma once

#include "core/theme/app_theme.h"
#include "core/theme/theme_mode.h"

#include <QObject>

#include <functional>

namespace zelmo {

class PreferencesStore;

// Holds the theme mode and remembers it in the preferences store under "marlinvox_theme_mode".
// Starts in light; a stored mode replaces it at construction. Failures of the store never show:
// the mode then changes in memory only.
class ThemeController : public QObject {
    Q_OBJECT
public:
    static constexpr const char* kPreferenceKey = "marlinvox_theme_mode";

    ThemeController(PreferencesStore& preferences, std::function<bool()> systemPrefersDark, QObject* parent = nullptr);

    ThemeMode mode() const { return m_mode; }
    void set(ThemeMode mode);
    // Dark becomes light; light and system become dark.
    void toggle();
    // The theme to draw with now, resolving "system" through the operating system's preference.
    AppTheme theme() const;

signals:
    void modeChanged(ThemeMode mode);

private:
    PreferencesStore& m_preferences;
    std::function<bool()> m_systemPrefersDark;
    ThemeMode m_mode = ThemeMode::Light;
};

}  // namespace zelmo
