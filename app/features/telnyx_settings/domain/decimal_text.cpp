/*
 * Checks typed text against a pattern before converting it, so that Qt's wider number syntax never
 * reaches a form value.
 */
#include "features/telnyx_settings/domain/decimal_text.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace zelmo {

std::optional<double> DecimalText::parse(const QString& text) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString trimmed = text.trimmed();
    if (!decimal.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    // The pattern sets no length: a number of 400 digits matches it but is too large for a double,
    // so it ends as nullopt here.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<qint64> DecimalText::parseWhole(const QString& text) {
    static const QRegularExpression whole(QStringLiteral("^[+-]?\\d+$"));
    const QString trimmed = text.trimmed();
    if (!whole.match(trimmed).hasMatch()) {
        return std::nullopt;
    }
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    // Digits past the 64-bit range, such as 9223372036854775808, match the pattern and fail only
    // in toLongLong.
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString DecimalText::shortest(double value) { return QString::number(value, 'g', QLocale::FloatingPointShortest); }

}  // namespace zelmo
