/*
 * Joins a ThemeController, which holds and stores the mode, with a SystemColorScheme, and
 * publishes both as one ThemeModeState. Each change goes to the controller first and is then read
 * back through current(), so the mode and its dark flag stay in step.
 */
#include "core/theme/theme_mode_controller.h"

namespace zelmo {

ThemeModeController::ThemeModeController(std::function<bool()> systemPrefersDark)
    : m_system(std::make_unique<SystemColorScheme>(std::move(systemPrefersDark))) {
    m_controller = std::make_unique<ThemeController>(m_preferences, [this] { return m_system->prefersDark(); });
    // Published again although the mode has not changed: in system mode only `dark` differs.
    QObject::connect(m_system.get(), &SystemColorScheme::changed, m_system.get(), [this] { setState(current()); });
}

ThemeModeState ThemeModeController::build(state::Ref&) { return current(); }

void ThemeModeController::set(ThemeMode mode) {
    m_controller->set(mode);
    setState(current());
}

void ThemeModeController::toggle() {
    m_controller->toggle();
    setState(current());
}

AppTheme ThemeModeController::theme() const { return m_controller->theme(); }

ThemeModeState ThemeModeController::current() const { return {m_controller->mode(), m_controller->theme().isDark()}; }

}  // namespace zelmo
