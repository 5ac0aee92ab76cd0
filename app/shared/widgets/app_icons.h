#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

// The application's line icons, drawn as vector paths so they are sharp at every size and scale.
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
};

}  // namespace zelmo
