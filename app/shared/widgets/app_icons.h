#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace zelmo {

// The application's line icons, drawn as vector paths so they are sharp at every size and scale,
// and the tinting that paints any one-colour icon in a colour of the caller's choice.
class AppIcons {
public:
    enum class Glyph {
        checkCircle,
        errorCircle,
        warning,
        info,
        cloudOff,
        refresh,
        plus,
        phone,
        message,
        history,
        copy,
        users,
        calendar,
        trendUp,
        inbox,
    };

    AppIcons() = delete;

    // The spots of "!" and "i" marks and the like, filled rather than stroked.
    static constexpr qreal kDotRadius = 1.25;

    static QIcon icon(Glyph glyph, const QColor& color = Qt::black);
    // The icon's shape filled with `color`, `size` logical pixels at `devicePixelRatio`.
    static QPixmap tinted(const QIcon& icon, const QColor& color, QSize size, qreal devicePixelRatio);
};

}  // namespace zelmo
