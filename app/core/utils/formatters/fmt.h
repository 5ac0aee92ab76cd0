#pragma once

#include "base/clock.h"

#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <chrono>
#include <cstdint>
#include <optional>

namespace zelmo {

class Money;

// Display text for timestamps, durations, money and names, so every screen shows them alike.
// en_US throughout; nothing produced here is meant to be parsed back.
class Fmt {
public:
    Fmt() = delete;

    // Local time, "MMM d, h:mm a" / "MMM d, yyyy" / "h:mm a"; "--" when absent.
    static QString dateTime(const std::optional<QDateTime>& time);
    static QString date(const std::optional<QDateTime>& time);
    static QString time(const std::optional<QDateTime>& time);
    // The same in `zone`'s wall-clock time, for pages that show another place's clock than the desk's.
    static QString dateTime(const std::optional<QDateTime>& time, const QTimeZone& zone);
    static QString date(const std::optional<QDateTime>& time, const QTimeZone& zone);
    static QString time(const std::optional<QDateTime>& time, const QTimeZone& zone);
    // "yyyy-MM-dd" in the value's own time zone (a UTC value gives its UTC date).
    static QString dateIso(const QDateTime& time);
    // A calendar day as forms and sheets show it: "M/d/yyyy", e.g. "3/7/2026".
    static QString numericDate(const QDate& date);

    // "mm:ss" below an hour, "h:mm:ss" from an hour on.
    static QString callDuration(std::chrono::milliseconds duration);
    static QString seconds(const std::optional<std::int64_t>& seconds);
    // Time worked, always with its hours: "h:mm" ("0:17", "12:05"), or "h:mm:ss" for a running clock;
    // cut to the whole minute (second), never negative.
    static QString workedTime(std::chrono::milliseconds duration, bool withSeconds = false);

    // "Just now", "5m ago", "3h ago", "2d ago", then the date; "Never" when absent.
    static QString relative(const std::optional<QDateTime>& time, const Clock& clock = Clock::system());

    // The en_US simple currency format of an ISO 4217 code, e.g. "$1,234.50"; "--" when absent.
    static QString money(const std::optional<double>& amount, const QString& currency = QStringLiteral("USD"));
    // The same format for an exact amount, digit for digit: no rounding on the way.
    static QString money(const Money& amount);
    // The ISO code and a space in place of the symbol, e.g. "PHP 1,234.50", digit for digit.
    static QString moneyWithCode(const Money& amount);

    // A stored file's size: "" when unknown or empty, "2.4 MB" from a mebibyte up, else whole kibibytes
    // ("12 KB"); sizes under a kibibyte in bytes ("512 B") when `showBytes`, else in kibibytes.
    static QString fileSize(const std::optional<qint64>& bytes, bool showBytes = false);

    // One or two upper-case characters for an avatar; "?" for a blank name.
    static QString initials(const QString& name);
};

}  // namespace zelmo
