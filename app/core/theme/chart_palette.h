#pragma once

#include <QColor>
#include <QPalette>

#include <array>

namespace zelmo {

// Chart colours that suit the theme in use. Dark or light is read from the palette the chart is
// drawn with (its window colour), not from the stored theme mode, so "system" works too.
class ChartPalette {
public:
    static bool isDark(const QPalette& palette);
    static QColor grid(const QPalette& palette);
    static std::array<QColor, 4> of(const QPalette& palette);
    // Cycles through the four series colours.
    static QColor series(const QPalette& palette, int index);
};

}  // namespace zelmo
