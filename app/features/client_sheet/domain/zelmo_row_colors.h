#pragma once

#include <QColor>
#include <QString>

#include <array>

namespace zelmo {

// The palette that colours whole rows and single cells, by key. "white" means no colour.
class ZelmoRowColors {
public:
    ZelmoRowColors() = delete;

    struct Entry {
        const char* key;
        QRgb color;  // ARGB
        const char* label;
    };

    // In menu order.
    static constexpr std::array<Entry, 8> palette = {{
        {"white", 0x00000000, "None"},
        {"green", 0xFFDCFCE7, "Confirmed"},
        {"yellow", 0xFFFEF9C3, "Follow up"},
        {"orange", 0xFFFFEDD5, "Rescheduled"},
        {"red", 0xFFFEE2E2, "Cancelled"},
        {"blue", 0xFFDBEAFE, "Note"},
        {"purple", 0xFFEDE9FE, "VIP"},
        {"grey", 0xFFF1F5F9, "Archived"},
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
