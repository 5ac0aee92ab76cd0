#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <cstdint>
#include <variant>

namespace zelmo::xlsx {

// An error value such as "#DIV/0!" or "#N/A", kept apart from text of the same spelling.
struct ErrorValue {
    QString code;
    bool operator==(const ErrorValue&) const = default;
};

// A present cell's value. std::monostate: the cell exists (styled, or a formula never computed) but
// holds nothing. Dates are calendar days; date-times are UTC; a time is the span since midnight (or
// the elapsed span, for formats such as [h]:mm:ss, which may exceed a day).
using Cell = std::variant<std::monostate, QString, std::int64_t, double, QDate, QDateTime,
                          std::chrono::milliseconds, bool, ErrorValue>;

}  // namespace zelmo::xlsx
