#include "core/utils/spreadsheet/workbook_cell_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

namespace zelmo {

namespace {

// Shortest round-trip digits, written out in positional form: from_chars(fixed) would print the exact
// binary value instead (123456789012345683968 rather than 123456789012345680000). Built in one buffer,
// as a sheet may hold a hundred thousand of these.
QString realText(double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::scientific);
    const std::string_view scientific(buffer, size_t(result.ptr - buffer));
    if (std::abs(value) >= 1e21) {
        return QString::fromLatin1(scientific.data(), qsizetype(scientific.size()));
    }
    const bool negative = scientific.front() == '-';
    const size_t e = scientific.find('e');
    int exponent = 0;
    std::from_chars(scientific.data() + e + (scientific[e + 1] == '+' ? 2 : 1), scientific.data() + scientific.size(),
                    exponent);
    char digits[24];
    int count = 0;
    for (const char c : scientific.substr(negative ? 1 : 0, e - (negative ? 1 : 0))) {
        if (c != '.') {
            digits[count++] = c;
        }
    }
    // Below 1e21 the longest form is a tiny subnormal: "-0.", some 323 zeros and 17 digits.
    char text[400];
    char* at = text;
    if (negative) {
        *at++ = '-';
    }
    const int point = exponent + 1;  // digits before the decimal point
    if (point <= 0) {
        at = std::copy_n("0.", 2, at);
        at = std::fill_n(at, -point, '0');
        at = std::copy_n(digits, count, at);
    } else if (point >= count) {
        at = std::copy_n(digits, count, at);
        at = std::fill_n(at, point - count, '0');
        at = std::copy_n(".0", 2, at);
    } else {
        at = std::copy_n(digits, point, at);
        *at++ = '.';
        at = std::copy(digits + point, digits + count, at);
    }
    return QString::fromLatin1(text, at - text);
}

// Writes `value` as at least `width` decimal digits ending just before `end`; returns the new start.
char16_t* digits(char16_t* end, qint64 value, int width) {
    do {
        *--end = char16_t(u'0' + value % 10);
        value /= 10;
    } while (--width > 0 || value > 0);
    return end;
}

// "yyyy-MM-ddTHH:mm:ss.zzzZ", built by hand: QDateTime::toString costs several allocations per cell.
QString isoUtc(const QDate& date, qint64 msOfDay) {
    char16_t text[24];
    char16_t* at = text + 24;
    *--at = u'Z';
    at = digits(at, msOfDay % 1000, 3);
    *--at = u'.';
    at = digits(at, msOfDay / 1000 % 60, 2);
    *--at = u':';
    at = digits(at, msOfDay / 60'000 % 60, 2);
    *--at = u':';
    at = digits(at, msOfDay / 3'600'000, 2);
    *--at = u'T';
    at = digits(at, date.day(), 2);
    *--at = u'-';
    at = digits(at, date.month(), 2);
    *--at = u'-';
    at = digits(at, date.year(), 4);
    return QString(reinterpret_cast<const QChar*>(at), text + 24 - at);
}

QString clockText(qint64 seconds) {
    char16_t text[32];
    char16_t* end = text + 32;
    char16_t* at = digits(end, seconds % 60, 2);
    *--at = u':';
    at = digits(at, seconds / 60 % 60, 2);
    *--at = u':';
    at = digits(at, seconds / 3600, 2);
    return QString(reinterpret_cast<const QChar*>(at), end - at);
}

struct TextOf {
    QString operator()(std::monostate) const { return {}; }
    QString operator()(const QString& text) const { return text; }
    QString operator()(std::int64_t value) const { return QString::number(value); }
    QString operator()(double value) const { return realText(value); }
    QString operator()(const QDate& date) const { return isoUtc(date, 0); }
    QString operator()(const QDateTime& dateTime) const {
        const QDateTime utc = dateTime.toUTC();
        return isoUtc(utc.date(), utc.time().msecsSinceStartOfDay());
    }
    QString operator()(std::chrono::milliseconds span) const { return clockText(span.count() / 1000); }
    QString operator()(bool value) const { return value ? QStringLiteral("true") : QStringLiteral("false"); }
    QString operator()(const xlsx::ErrorValue& error) const { return error.code; }
};

}  // namespace

QString WorkbookCellText::of(const std::optional<xlsx::Cell>& cell) {
    return cell ? std::visit(TextOf(), *cell) : QString();
}

}  // namespace zelmo
