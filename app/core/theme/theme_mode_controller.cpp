#include "core/theme/theme_mode_controller.h"

#include <QGuiApplication>
#include <QPalette>

namespace zelmo {

ThemeModeController::ThemeModeController() {
    const bool systemPrefersDark = QGuiApplication::palette().color(QPalette::Window).lightness() < 128;
    m_controller = std::make_unique<ThemeController>(m_preferences, [systemPrefersDark] { return systemPrefersDark; });
}

ThemeMode ThemeModeController::build(state::Ref&) { return m_controller->mode(); }

void ThemeModeController::set(ThemeMode mode) {
    m_controller->set(mode);
    setState(mode);
}

void ThemeModeController::toggle() {
    m_controller->toggle();
    setState(m_controller->mode());
}

AppTheme ThemeModeController::theme() const { return m_controller->theme(); }

}  // namespace zelmo
