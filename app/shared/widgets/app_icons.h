#pragma once

#include <QColor>
#include <QIcon>

namespace zelmo {

// Common marks by meaning, as glyphs of the icon font (see MaterialIcons).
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

    static QIcon icon(Glyph glyph, const QColor& color = Qt::black);
};

}  // namespace zelmo
