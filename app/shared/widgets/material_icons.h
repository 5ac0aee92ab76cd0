#pragma once

#include "core/theme/theme_colors.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QStringView>

namespace zelmo {

// The application's icons: glyphs of the Material Icons font, by name ("phone") or by code point
// (0xe0cd), in any colour and sharp at every size and scale. The font is loaded on first use from
// beside the program (where the Windows build puts it) or from the system's font folder.
class MaterialIcons {
public:
    MaterialIcons() = delete;

    static QIcon icon(QStringView name, const QColor& color = ThemeColors::of(ColorRole::Text));
    static QIcon icon(char32_t codePoint, const QColor& color = ThemeColors::of(ColorRole::Text));

    // The font's family name; empty when the font is nowhere to be found (icons are then blank).
    static QString family();
};

}  // namespace zelmo
