/*
 * Keeps the chosen theme mode, restores it from the preferences on construction and saves it on
 * each set; theme works out light or dark anew at every call.
 */
#include "core/theme/theme_controller.h"

#include "platform/preferences_store.h"


namespace zelmo {

ThemeController::ThemeController(PreferencesStore& preferences, std::function<bool()> systemPrefersDark, QObject* parent)
    : QObject(parent), m_preferences(preferences), m_systemPrefersDark(std::move(systemPrefersDark)) {
    if (const auto stored = m_preferences.string(QString::fromLatin1(kPreferenceKey))) {
        m_mode = themeModeFromName(*stored);
    }
}

void ThemeController::set(ThemeMode mode) {
    m_mode = mode;
    // The mode is already stored in the member, so a slot calling theme() gets the new one.
    // Setting the same mode again also emits.
    emit modeChanged(mode);
    m_preferences.setString(QString::fromLatin1(kPreferenceKey), themeModeName(mode));
}

// System counts as not dark here, so toggling from it gives Dark.
void ThemeController::toggle() { set(m_mode == ThemeMode::Dark ? ThemeMode::Light : ThemeMode::Dark); }

AppTheme ThemeController::theme() const {
    const bool dark = m_mode == ThemeMode::Dark || (m_mode == ThemeMode::System && m_systemPrefersDark());
    return dark ? AppTheme::dark() : AppTheme::light();
}

}  // namespace zelmo
