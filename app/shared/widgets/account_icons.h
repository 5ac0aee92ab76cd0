#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

// The marks of the sign-in and account pages (fields, password visibility, the product's headset),
// as glyphs of the icon font.
class AccountIcons {
public:
    enum class Glyph { mail, lock, lockReset, eye, eyeOff, headset, clock, power };

    AccountIcons() = delete;

    static QIcon icon(Glyph glyph, const QColor& color = Qt::black);
};

}  // namespace zelmo
