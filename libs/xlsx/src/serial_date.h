#pragma once

#include "xlsx/cell.h"

#include <optional>

namespace zelmo::xlsx {

// Spreadsheet serial numbers: days since the workbook's epoch, the fraction being the time of day.
// The 1900 system counts the fictitious 29 February 1900 (serial 60), so serials from 61 on are one
// day ahead of a plain count from 31 December 1899; the 1904 system counts from 1 January 1904.
class SerialDate {
public:
    explicit SerialDate(bool system1904) : m_system1904(system1904) {}

    // Empty when the serial lies outside the years the format can show (before the epoch or after
    // 9999), in which case the caller keeps the plain number.
    std::optional<QDate> date(double serial) const;
    std::optional<QDateTime> dateTime(double serial) const;
    // Time of day (the fraction) or, when `elapsed`, the whole serial as a span; empty for negatives.
    std::optional<std::chrono::milliseconds> time(double serial, bool elapsed) const;

private:
    std::optional<std::pair<QDate, qint64>> split(double serial) const;

    bool m_system1904;
};

}  // namespace zelmo::xlsx
