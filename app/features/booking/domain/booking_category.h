#pragma once

#include "base/json.h"
#include "core/theme/theme_colors.h"

#include <QColor>
#include <QString>

#include <optional>

namespace zelmo {

// A category bookings are filed under (a row of "booking_categories"). Its colour is stored as
// "#RRGGBB" and always reads back opaque.
struct BookingCategory {
    QString id;
    QString name;
    QColor color = defaultColor();
    bool isActive = true;
    int sortOrder = 0;

    // Throws RowTypeError for a row without a text id or with a column of the wrong JSON type.
    static BookingCategory fromMap(const Json& row);

    // The colour of a category that has none of its own: the company's accent.
    static QColor defaultColor() { return ThemeColors::categoryDefault(); }
    // "#RRGGBB" (any number of "#", blanks around) as an opaque colour; the default colour for none or
    // for anything but six hexadecimal digits.
    static QColor parseColor(const std::optional<QString>& text);
    // "#" and the red, green and blue bytes as upper-case hexadecimal; the alpha byte is dropped.
    static QString toHex(const QColor& color);

    bool operator==(const BookingCategory&) const = default;
};

}  // namespace zelmo
