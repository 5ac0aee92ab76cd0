#pragma once

#include <QIcon>
#include <QMenu>

namespace zelmo {

// The sheet's palette menus. Each item carries its palette key as data; "Clear highlight" carries none.
class ZelmoGridMenus {
public:
    ZelmoGridMenus() = delete;

    // Every palette entry, "None" included, in palette order, with a 16 by 16 swatch.
    static QMenu* rowColorMenu(QWidget* parent);
    // "Clear highlight", then every palette entry but "white", with a 15 by 15 swatch.
    static QMenu* highlightMenu(QWidget* parent);
    // A palette: four coloured dots in a ring, 20 by 20.
    static QIcon paletteIcon();
    // A swatch of `color` with a thin border; no fill for a transparent colour.
    static QIcon swatch(const QColor& color, int size, qreal radius);
};

}  // namespace zelmo
