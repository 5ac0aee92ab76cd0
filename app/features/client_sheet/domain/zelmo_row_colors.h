#pragma once

#include "core/theme/tone.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>

namespace zelmo {

// The palette that colours whole rows and single cells, by key: each key a pale tint of a tone, drawn by
// the theme. "white" means no colour.
class ZelmoRowColors {
public:
    ZelmoRowColors() = delete;

    struct Entry {
        const char* key;
        std::optional<Tone> tint;  // none for "white"
        const char* label;
    };

    // In menu order.
    static constexpr std::array<Entry, 8> palette = {{
        {"white", std::nullopt, "None"},
        {"green", Tone::Success, "Confirmed"},
        {"yellow", Tone::Warning, "Follow up"},
        {"orange", Tone::Partner, "Rescheduled"},
        {"red", Tone::Danger, "Cancelled"},
        {"blue", Tone::Info, "Note"},
        {"purple", Tone::Special, "VIP"},
        {"grey", Tone::Neutral, "Archived"},
    }};

    // The opacity of a cell highlight painted over its row, in both themes.
    static constexpr double kHighlightOpacity = 0.6;
    // The opacity of a row's colour in the dark theme.
    static constexpr double kDarkRowOpacity = 0.18;

    // The palette colour; fully transparent for a key not in the palette.
    static QColor resolve(const QString& key);
    // The palette label; the key itself when it is not in the palette.
    static QString labelFor(const QString& key);
    // The colour to paint a whole row with: none for a transparent colour, the colour itself in the
    // light theme and at kDarkRowOpacity in the dark one.
    static QColor forBrightness(const QString& key, bool dark);
    // The colour of a highlighted cell.
    static QColor highlight(const QString& key);
};

}  // namespace zelmo
