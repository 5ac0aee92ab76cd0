/*
 * Converts category rows, and their colours between stored text and QColor. fromMap fills absent
 * optional columns with defaults and leaves the colour to parseColor, which answers unusable text
 * with the default colour instead of failing.
 */
#include "features/booking/domain/booking_category.h"

#include "core/data/row_reader.h"

#include <algorithm>
#include <limits>

namespace zelmo {

BookingCategory BookingCategory::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("booking_categories"));
    BookingCategory category;
    category.id = reader.requiredText("id");
    category.name = reader.text("name").value_or(QString());
    category.color = parseColor(reader.text("color"));
    category.isActive = reader.boolean("is_active").value_or(true);
    const qint64 sortOrder = reader.truncated("sort_order").value_or(0);
    // Clamped while still 64 bits wide, so 3000000000 becomes 2147483647 instead of wrapping in
    // the cast.
    category.sortOrder = int(std::clamp<qint64>(sortOrder, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    return category;
}

QColor BookingCategory::parseColor(const std::optional<QString>& text) {
    if (!text) {
        return defaultColor();
    }
    // Trimming comes last so that blanks between "#" and the digits go too.
    const QString digits = QString(*text).remove(u'#').trimmed();
    if (digits.size() != 6) {
        return defaultColor();
    }
    // Checked by hand: the number parser would also take a sign or a "0x" prefix.
    const auto isHexDigit = [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    };
    if (!std::all_of(digits.begin(), digits.end(), isHexDigit)) {
        return defaultColor();
    }
    return QColor::fromRgb(QRgb(digits.toUInt(nullptr, 16)));  // opaque: fromRgb ignores the alpha byte
}

QString BookingCategory::toHex(const QColor& color) {
    // Masking off alpha leaves at most six digits, and zero padding keeps them six: pure blue
    // gives "#0000FF".
    return QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

}  // namespace zelmo
