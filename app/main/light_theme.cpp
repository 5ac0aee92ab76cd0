/*
 * Applies the light palette and style sheet to one page.
 */
#include "main/light_theme.h"

#include "core/theme/app_theme.h"

#include <QWidget>

namespace zelmo {

void useLightTheme(QWidget& page) {
    const AppTheme theme = AppTheme::light();
    page.setPalette(theme.palette());
    page.setStyleSheet(theme.styleSheet());
    // Makes Qt fill the page with the palette's background.
    page.setAutoFillBackground(true);
}

}  // namespace zelmo
