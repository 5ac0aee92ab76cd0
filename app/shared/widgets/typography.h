#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace zelmo {

// The theme's type scale (TextStyles) for the UI kit, and coloured text that follows the theme.
class Typography {
public:
    Typography() = delete;

    static QFont headline();   // page titles
    static QFont title();      // card titles, dialog titles
    static QFont body();
    static QFont strong();     // body size, semi-bold
    static QFont caption();    // small secondary text
    static QFont overline();   // small bold upper-case labels
    static QFont figure();     // statistic values

    // Text in a colour of its own on the theme's surface, in the shade of it that reads there (see
    // AppColors::asText), also after the theme changes. The application style sheet colours all text,
    // so a palette change alone would not show.
    static void setTextColor(QWidget* widget, const QColor& color);
    // Text on a fill of its own (white on a green pill), in exactly that colour.
    static void setTextColorOnFill(QWidget* widget, const QColor& color);
    // Secondary text in the theme's muted colour.
    static void setMuted(QWidget* widget);
};

}  // namespace zelmo
