/*
 * Each colour choice here goes through isDark, which splits the 0 to 255 lightness range at its
 * middle, so grid and series change shades together.
 */
#include "core/theme/chart_palette.h"

namespace zelmo {

bool ChartPalette::isDark(const QPalette& palette) { return palette.color(QPalette::Window).lightness() < 128; }

QColor ChartPalette::grid(const QPalette& palette) {
    return isDark(palette) ? QColor(0xFF2B3441) : QColor(0xFFE2E8F0);
}

std::array<QColor, 4> ChartPalette::of(const QPalette& palette) {
    if (isDark(palette)) {
        return {QColor(0xFF3B82F6), QColor(0xFFD97706), QColor(0xFF16A34A), QColor(0xFFDB2777)};
    }
    return {QColor(0xFF1D4ED8), QColor(0xFFB45309), QColor(0xFF15803D), QColor(0xFFDB2777)};
}

QColor ChartPalette::series(const QPalette& palette, int index) {
    const auto colors = of(palette);
    const int size = static_cast<int>(colors.size());
    // The second modulo brings negative indexes into range: -1 % 4 is -1, and (-1 + 4) % 4 gives
    // 3, the last colour.
    return colors[static_cast<std::size_t>(((index % size) + size) % size)];
}

}  // namespace zelmo
