#pragma once

#include "core/theme/color_role.h"
#include "core/theme/tone.h"

#include <QColor>
#include <QString>
#include <QStringView>

#include <array>

namespace zelmo {

// The one place colours are written: every role of the interface in both themes, the colour of every
// tone a status can take, and the few palettes things are told apart by. Everything else asks here.
class ThemeColors {
public:
    ThemeColors() = delete;

    static QColor of(ColorRole role, bool dark);
    // In the theme the application draws with now (read from its palette, so "system" works too).
    static QColor of(ColorRole role);
    // The same in both themes: as a fill it reads either way, and as text it goes through
    // Contrast::readable against the surface it is on.
    static QColor of(Tone tone);
    // A pale fill of `tone` in the light theme, for whole rows and the discs behind initials.
    static QColor tint(Tone tone);

    // The ink of drop shadows at `alpha` (0..255).
    static QColor shadow(int alpha);
    // The colours of the operating system's incoming-call notification, as "#rrggbb".
    struct CallNotification {
        QString background;
        QString action;
        QString text;
    };
    static CallNotification callNotification();

    // `color` as a style sheet writes it, its alpha kept: "rgba(15, 108, 189, 20)".
    static QString css(const QColor& color);

    // Whether the application draws dark now.
    static bool isDark();

    // The two families of discs behind initials: the calmer one of the contact list, the brighter
    // one of the conversation list.
    enum class Avatars { Contacts, Conversations };
    // The disc behind the initials of `name`: a name keeps its colour from one run to the next.
    static QColor avatar(QStringView name, Avatars family);
    // The colours a booking category can be given, in the picker's order. Stored as chosen, so a
    // change here leaves categories already saved as they were.
    static const std::array<QRgb, 8>& categoryChoices();
    // The colour a booking category takes when it has none of its own.
    static QColor categoryDefault() { return of(Tone::Accent); }
    // The three stops of the gradient behind the sign-in card.
    static std::array<QColor, 3> backdrop(bool dark);
};

}  // namespace zelmo
