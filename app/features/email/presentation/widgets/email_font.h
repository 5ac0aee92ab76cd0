#pragma once

#include <QFont>

namespace zelmo {

// Text sizes of the e-mail pages, given in logical pixels like the rest of their measures.
class EmailFont {
public:
    EmailFont() = delete;

    static QFont sized(QFont font, qreal pixels) {
        font.setPixelSize(qRound(pixels));
        return font;
    }
};

}  // namespace zelmo
