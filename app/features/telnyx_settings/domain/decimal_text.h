#pragma once

#include <QString>

#include <optional>

namespace zelmo {

// Numbers typed into forms. Only plain decimal notation counts: digits with an optional sign and
// point, and a finite value ("nan", "inf", "1e999", "1e3" and "0x10" are not numbers here).
class DecimalText {
public:
    DecimalText() = delete;

    // The trimmed text as a number, whole or decimal.
    static std::optional<double> parse(const QString& text);
    // The trimmed text as a whole number (no point).
    static std::optional<qint64> parseWhole(const QString& text);
    // The shortest text that reads back as `value` (500 as "500", 500.5 as "500.5").
    static QString shortest(double value);
};

}  // namespace zelmo
