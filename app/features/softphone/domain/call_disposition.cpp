/*
 * Builds an outcome from its row and interprets the label and colour text only when asked, so an
 * unreadable colour does not stop the row from loading.
 */
#include "features/softphone/domain/call_disposition.h"

#include "core/data/row_reader.h"
#include "core/theme/theme_colors.h"

namespace zelmo {

bool CallDisposition::isDnc() const { return label.toLower().contains(QStringLiteral("do not call")); }

QColor CallDisposition::color() const {
    if (colorText.isNull()) {
        return ThemeColors::of(Tone::Plain);
    }
    QString hex = colorText;
    hex.remove(QLatin1Char('#'));
    // "#3366CC" becomes FF3366CC, fully opaque, while "#803366CC" already has its alpha and passes
    // unchanged.
    if (hex.size() == 6) {
        hex.prepend(QStringLiteral("FF"));
    }
    bool ok = false;
    const qulonglong value = hex.toULongLong(&ok, 16);
    // The low 32 bits, as ARGB.
    return ok ? QColor::fromRgba(QRgb(value)) : ThemeColors::of(Tone::Neutral);
}

CallDisposition CallDisposition::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("call_dispositions"));
    CallDisposition disposition{reader.requiredText("id"), reader.text("label").value_or(QString())};
    if (const auto color = reader.text("color")) {
        disposition.colorText = *color;
    }
    return disposition;
}

}  // namespace zelmo
