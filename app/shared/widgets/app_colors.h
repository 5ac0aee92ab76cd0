#pragma once

#include "core/theme/contrast.h"
#include "core/theme/theme_colors.h"

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace zelmo {

// The theme's tones by name for the UI kit (toasts, pills, the phone controls, the softphone), the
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

    static QColor success() { return ThemeColors::of(Tone::Success); }  // ready, done well
    static QColor warning() { return ThemeColors::of(Tone::Warning); }  // in progress, warning
    static QColor danger() { return ThemeColors::of(Tone::Danger); }    // failure, danger
    static QColor info() { return ThemeColors::of(Tone::Info); }        // information
    static QColor inactive() { return ThemeColors::of(Tone::Neutral); }
    static QColor muted() { return asText(ThemeColors::of(ColorRole::Muted, false)); }  // secondary text
    static QColor brand() { return ThemeColors::of(Tone::Accent); }
    static QColor sms() { return ThemeColors::of(Tone::Special); }
    static QColor special() { return ThemeColors::of(Tone::Special); }  // set apart: locked, scheduled, top role
    // Text and icons on a strong fill of any of these.
    static QColor onColor() { return ThemeColors::of(ColorRole::OnColor); }
    // The same at `alpha` (0..255): the fainter inks of the dark chrome.
    static QColor onColor(int alpha) {
        QColor color = onColor();
        color.setAlpha(alpha);
        return color;
    }

    // `color` at `opacity` (0..1), for tints and outlines drawn over the surface.
    static QColor withOpacity(QColor color, qreal opacity) {
        color.setAlphaF(float(opacity));
        return color;
    }
};

}  // namespace zelmo
