#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

// A filled circle of one colour as an icon (a category's or a presence's colour in a list), drawn at
// twice its size so it stays round on high-density screens.
class ColorDot {
public:
    ColorDot() = delete;

    static QIcon icon(const QColor& color, int diameter);
};

}  // namespace zelmo
