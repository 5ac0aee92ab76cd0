#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

// The line icons of the booking form, drawn in the style of the other icon sets.
class BookingFormIcons {
public:
    enum class Glyph {
        paste,       // a clipboard
        magicWand,   // a wand with a spark
        help,        // a question mark in a circle
        expandMore,  // a small downward chevron
        expandLess,  // a small upward chevron
    };

    BookingFormIcons() = delete;

    static QIcon icon(Glyph glyph, const QColor& color = Qt::black);
};

}  // namespace zelmo
