#pragma once

#include "core/theme/contrast.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace zelmo {

// Colours that keep one meaning everywhere (toasts, pills, the phone controls, the softphone), the
// same in the light and the dark theme as fills. The theme's own roles (surface, lines, text) come
// from the palette instead. As text, a colour is taken through asText, which keeps it readable on
// the theme's surfaces.
struct AppColors {
    AppColors() = delete;

    // `ink` as text on the theme's surfaces (the page's background and a card's): itself where it
    // reads at 4.5:1 on both, otherwise the nearest shade that does, lighter in the dark theme.
    static QColor asText(const QColor& ink) {
        const QPalette palette = QGuiApplication::palette();
        return Contrast::readable(ink, {palette.color(QPalette::Window), palette.color(QPalette::Base)});
    }

    static QColor success() { return QColor(0xFF15803D); }  // ready, done well
    static QColor warning() { return QColor(0xFFB45309); }  // in progress, warning
    static QColor danger() { return QColor(0xFFB91C1C); }   // failure, danger
    static QColor info() { return QColor(0xFF1D4ED8); }     // information
    static QColor inactive() { return QColor(0xFF94A3B8); }
    static QColor muted() { return asText(QColor(0xFF5E6878)); }  // secondary text
    static QColor brand() { return QColor(0xFF0F6CBD); }
    static QColor sms() { return QColor(0xFF6D28D9); }

    // `color` at `opacity` (0..1), for tints and outlines drawn over the surface.
    static QColor withOpacity(QColor color, qreal opacity) {
        color.setAlphaF(float(opacity));
        return color;
    }
};

}  // namespace zelmo
