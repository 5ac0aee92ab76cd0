#pragma once

#include <QColor>

namespace zelmo {

// Colours that keep one meaning everywhere (toasts, pills, the phone controls, the softphone), the
// same in the light and the dark theme. The theme's own roles (surface, lines, text) come from the
// palette instead.
struct AppColors {
    AppColors() = delete;

    static QColor success() { return QColor(0xFF15803D); }  // ready, done well
    static QColor warning() { return QColor(0xFFB45309); }  // in progress, warning
    static QColor danger() { return QColor(0xFFB91C1C); }   // failure, danger
    static QColor info() { return QColor(0xFF1D4ED8); }     // information
    static QColor inactive() { return QColor(0xFF94A3B8); }
    static QColor muted() { return QColor(0xFF5E6878); }    // secondary text
    static QColor brand() { return QColor(0xFF0F6CBD); }
    static QColor sms() { return QColor(0xFF6D28D9); }

    // `color` at `opacity` (0..1), for tints and outlines drawn over the surface.
    static QColor withOpacity(QColor color, qreal opacity) {
        color.setAlphaF(float(opacity));
        return color;
    }
};

}  // namespace zelmo
