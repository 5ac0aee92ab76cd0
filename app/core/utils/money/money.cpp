#include "core/utils/money/money.h"

#include <unicode/ucurr.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace zelmo {
namespace {

constexpr qint64 kMax = std::numeric_limits<qint64>::max();
// Every decimal text of up to 15 significant digits survives a trip through a double unchanged.
constexpr int kExactDoubleDigits = 15;

// A decimal number as digits and a scale: value = digits × 10^-scale. The scale may be negative.
struct Decimal {
    bool negative = false;
    std::string digits;
    int scale = 0;
};

// Plain decimal text: [+-] digits [. digits], at least one digit.
std::optional<Decimal> readPlain(QStringView text) {
    Decimal decimal;
    qsizetype at = 0;
    if (at < text.size() && (text[at] == u'-' || text[at] == u'+')) {
        decimal.negative = text[at] == u'-';
        ++at;
    }
    bool point = false;
    for (; at < text.size(); ++at) {
        const char16_t c = text[at].unicode();
        if (c >= u'0' && c <= u'9') {
            decimal.digits.push_back(static_cast<char>(c));
            decimal.scale += point ? 1 : 0;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    if (decimal.digits.empty()) {
        return std::nullopt;
    }
    return decimal;
}

// The shortest text that reads back as `value`, as a decimal, when it has few enough digits to be
// the text the value was parsed from.
std::optional<Decimal> readDouble(double value) {
    if (!std::isfinite(value)) {
        return std::nullopt;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    const std::string text(buffer, result.ptr);  // "-1.2345e+03"
    const std::size_t e = text.find('e');
    Decimal decimal;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] == '-') {
            decimal.negative = true;
        } else if (text[i] != '.') {
            decimal.digits.push_back(text[i]);
        }
    }
    if (decimal.digits.size() > kExactDoubleDigits) {
        return std::nullopt;
    }
    const int exponent = std::stoi(text.substr(e + 1));
    decimal.scale = static_cast<int>(decimal.digits.size()) - 1 - exponent;
    return decimal;
}

bool appendDigit(qint64& value, int digit) {
    return !__builtin_mul_overflow(value, 10, &value) && !__builtin_add_overflow(value, digit, &value);
}

// The decimal in minor units of `fractionDigits` decimals, or none on overflow or refused digits.
std::optional<qint64> toMinor(const Decimal& decimal, int fractionDigits, Money::ExtraDigits extra) {
    const auto size = static_cast<qint64>(decimal.digits.size());
    const qint64 dropped = std::max<qint64>(0, static_cast<qint64>(decimal.scale) - fractionDigits);
    const qint64 kept = size - dropped;  // digits that stay; may be negative when all are dropped
    qint64 minor = 0;
    for (qint64 i = 0; i < kept; ++i) {
        if (!appendDigit(minor, decimal.digits[static_cast<std::size_t>(i)] - '0')) {
            return std::nullopt;
        }
    }
    for (qint64 i = decimal.scale; i < fractionDigits; ++i) {
        if (minor != 0 && !appendDigit(minor, 0)) {
            return std::nullopt;
        }
    }
    // The dropped part, compared with one half of the last kept unit.
    bool anyDropped = false;
    int firstDropped = 0;
    bool restDropped = false;
    for (qint64 i = std::max<qint64>(kept, 0); i < size; ++i) {
        const int digit = decimal.digits[static_cast<std::size_t>(i)] - '0';
        anyDropped = anyDropped || digit != 0;
        if (i == kept) {
            firstDropped = digit;
        } else {
            restDropped = restDropped || digit != 0;
        }
    }
    if (kept < 0) {  // the first dropped digit lies among the leading zeros
        restDropped = anyDropped;
        firstDropped = 0;
    }
    if (anyDropped) {
        if (extra == Money::ExtraDigits::refuse) {
            return std::nullopt;
        }
        const bool up = firstDropped > 5 || (firstDropped == 5 && (restDropped || minor % 2 != 0));
        if (up && minor == kMax) {
            return std::nullopt;
        }
        minor += up ? 1 : 0;
    }
    return decimal.negative ? -minor : minor;
}

int currencyDigits(const QString& currency) {
    const bool wellFormed = currency.size() == 3 && std::all_of(currency.begin(), currency.end(), [](QChar c) {
        return c >= u'A' && c <= u'Z';
    });
    if (!wellFormed) {
        throw std::invalid_argument("a currency is three upper-case letters");
    }
    UErrorCode status = U_ZERO_ERROR;
    const int digits = ucurr_getDefaultFractionDigits(reinterpret_cast<const UChar*>(currency.utf16()), &status);
    return U_SUCCESS(status) ? digits : 2;
}

void refuseOverflow(bool overflowed) {
    if (overflowed) {
        throw std::overflow_error("amount out of range");
    }
}

}  // namespace

Money Money::ofMinor(qint64 minorUnits, const QString& currency) {
    return Money(minorUnits, currency, currencyDigits(currency));
}

std::optional<Money> Money::parse(QStringView text, const QString& currency, ExtraDigits extra) {
    const int digits = currencyDigits(currency);
    const std::optional<Decimal> decimal = readPlain(text);
    const std::optional<qint64> minor = decimal ? toMinor(*decimal, digits, extra) : std::nullopt;
    return minor ? std::optional(Money(*minor, currency, digits)) : std::nullopt;
}

std::optional<Money> Money::fromJson(const Json& value, const QString& currency, ExtraDigits extra) {
    if (value.is_string()) {
        return parse(QString::fromStdString(value.get_ref<const std::string&>()), currency, extra);
    }
    const int digits = currencyDigits(currency);
    std::optional<Decimal> decimal;
    if (value.is_number_unsigned() || value.is_number_integer()) {
        decimal = readPlain(QString::fromStdString(value.dump()));
    } else if (value.is_number_float()) {
        decimal = readDouble(value.get<double>());
    }
    const std::optional<qint64> minor = decimal ? toMinor(*decimal, digits, extra) : std::nullopt;
    return minor ? std::optional(Money(*minor, currency, digits)) : std::nullopt;
}

QString Money::toPlainText() const {
    // Through unsigned, so the most negative amount has a magnitude too.
    const quint64 magnitude = m_minor < 0 ? 0 - static_cast<quint64>(m_minor) : static_cast<quint64>(m_minor);
    QString digits = QString::number(magnitude).rightJustified(m_digits + 1, u'0');
    if (m_digits > 0) {
        digits.insert(digits.size() - m_digits, u'.');
    }
    return m_minor < 0 ? QStringLiteral("-") + digits : digits;
}

Json Money::toJson() const {
    return toPlainText().toStdString();
}

Money Money::operator+(const Money& other) const {
    qint64 sum = 0;
    refuseOverflow(__builtin_add_overflow(m_minor, other.m_minor, &sum));
    return Money(sum, sameCurrency(other), m_digits);
}

Money Money::operator-(const Money& other) const {
    qint64 difference = 0;
    refuseOverflow(__builtin_sub_overflow(m_minor, other.m_minor, &difference));
    return Money(difference, sameCurrency(other), m_digits);
}

Money Money::operator-() const {
    refuseOverflow(m_minor == std::numeric_limits<qint64>::min());
    return Money(-m_minor, m_currency, m_digits);
}

Money Money::operator*(qint64 factor) const {
    qint64 product = 0;
    refuseOverflow(__builtin_mul_overflow(m_minor, factor, &product));
    return Money(product, m_currency, m_digits);
}

std::strong_ordering Money::operator<=>(const Money& other) const {
    sameCurrency(other);
    return m_minor <=> other.m_minor;
}

const QString& Money::sameCurrency(const Money& other) const {
    if (m_currency != other.m_currency) {
        throw std::invalid_argument("amounts of different currencies");
    }
    return m_currency;
}

}  // namespace zelmo
