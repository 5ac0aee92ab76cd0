/*
 * Splits a serial into a calendar day and the milliseconds within it, from which dates and
 * date-times are built; times need no epoch and come from the serial alone.
 */
#include "serial_date.h"


#include <cmath>

namespace zelmo::xlsx {

namespace {
constexpr qint64 kMsPerDay = 86'400'000;
// 31 December 9999, the last day the 1900 system shows.
constexpr double kLastSerial = 2'958'465.0;
}  // namespace

std::optional<std::pair<QDate, qint64>> SerialDate::split(double serial) const {
    // Written as a negation so that NaN, which fails both comparisons, is refused too.
    if (!(serial >= 0.0 && serial < kLastSerial + 1.0)) {
        return std::nullopt;
    }
    // Rounding to the millisecond first keeps 0.99999999999 of a day from landing a day early.
    const qint64 ms = std::llround(serial * double(kMsPerDay));
    qint64 days = ms / kMsPerDay;
    QDate epoch;
    if (m_system1904) {
        epoch = QDate(1904, 1, 1);
    } else if (days >= 61) {
        // Starting a day earlier cancels the phantom day: 61 gives 1 March 1900, and so does 60
        // from the epoch below.
        epoch = QDate(1899, 12, 30);
    } else {
        // 1 is 1 January 1900; the phantom 29 February 1900 (60) reads as 1 March.
        epoch = QDate(1899, 12, 31);
    }
    const QDate date = epoch.addDays(days);
    // The 1904 epoch lies 1462 days later, and rounding can carry the last serial into the next
    // day, so the year needs its own check.
    if (date.year() > 9999) {
        return std::nullopt;
    }
    return std::make_pair(date, ms % kMsPerDay);
}

std::optional<QDate> SerialDate::date(double serial) const {
    const auto parts = split(serial);
    if (!parts) {
        return std::nullopt;
    }
    return parts->first;
}

std::optional<QDateTime> SerialDate::dateTime(double serial) const {
    const auto parts = split(serial);
    if (!parts) {
        return std::nullopt;
    }
    return QDateTime(parts->first, QTime::fromMSecsSinceStartOfDay(int(parts->second)), Qt::UTC);
}

std::optional<std::chrono::milliseconds> SerialDate::time(double serial, bool elapsed) const {
    if (!(serial >= 0.0 && serial < kLastSerial + 1.0)) {
        return std::nullopt;
    }
    const qint64 ms = std::llround(serial * double(kMsPerDay));
    // 1.5 is 36 hours when elapsed and 12 hours as a time of day.
    return std::chrono::milliseconds(elapsed ? ms : ms % kMsPerDay);
}

}  // namespace zelmo::xlsx
