#pragma once

#include "base/json.h"

#include <QString>
#include <QStringView>

#include <compare>
#include <optional>

namespace zelmo {

// An exact amount of one currency: a whole number of the currency's minor units (cents for "USD"
// and "PHP", yen for "JPY") with its ISO 4217 code. Sums and comparisons never go through double.
// Mixing currencies, and results beyond the 64-bit range, throw: both are programming errors, not
// user input.
class Money {
public:
    // What to do with nonzero digits beyond the currency's minor unit ("1.005" in "USD"). Extra
    // zeros ("1.500") are always accepted, since they change nothing.
    enum class ExtraDigits { refuse, roundHalfEven };

    // Throws std::invalid_argument unless `currency` is three upper-case letters.
    static Money ofMinor(qint64 minorUnits, const QString& currency);
    static Money zero(const QString& currency) { return ofMinor(0, currency); }

    // Plain decimal text only: an optional sign, digits, optionally a point and more digits
    // ("-1234.5", "0.05", ".5", "7."). No blanks, grouping, exponents, NaN or infinities. None when
    // the text is not such a number, does not fit, or has extra digits that are refused.
    static std::optional<Money> parse(QStringView text, const QString& currency,
                                      ExtraDigits extra = ExtraDigits::refuse);
    // A numeric column as the backend sends it: a JSON string read as plain decimal text, or a JSON
    // number. Whole numbers are exact. A decimal number has already been read into a double by the
    // JSON parser; its shortest text is the text the server sent whenever that has at most 15
    // significant digits, and anything longer is refused rather than guessed. None for null and for
    // anything else.
    static std::optional<Money> fromJson(const Json& value, const QString& currency,
                                         ExtraDigits extra = ExtraDigits::refuse);

    qint64 minorUnits() const { return m_minor; }
    const QString& currency() const { return m_currency; }
    // Decimal digits of the currency's minor unit (2 for "USD", 0 for "JPY", 3 for "BHD").
    int fractionDigits() const { return m_digits; }

    bool isZero() const { return m_minor == 0; }
    bool isNegative() const { return m_minor < 0; }

    // "-1234.50": plain decimal text with exactly the currency's fraction digits, for the backend.
    QString toPlainText() const;
    // The plain text as a JSON string, which numeric columns accept without rounding.
    Json toJson() const;

    Money operator+(const Money& other) const;
    Money operator-(const Money& other) const;
    Money operator-() const;
    Money operator*(qint64 factor) const;
    Money& operator+=(const Money& other) { return *this = *this + other; }
    Money& operator-=(const Money& other) { return *this = *this - other; }

    // Amounts of different currencies are unequal; ordering them throws.
    bool operator==(const Money& other) const = default;
    std::strong_ordering operator<=>(const Money& other) const;

private:
    Money(qint64 minor, QString currency, int digits) : m_minor(minor), m_currency(std::move(currency)), m_digits(digits) {}

    const QString& sameCurrency(const Money& other) const;

    qint64 m_minor = 0;
    QString m_currency;
    int m_digits = 2;
};

}  // namespace zelmo
