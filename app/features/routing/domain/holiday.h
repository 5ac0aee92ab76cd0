#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace zelmo {

// A day on which numbers behave as closed; without a number id it applies to every number. A plain
// date is the local calendar day it names, held as the first moment of that day.
struct Holiday {
    QString id;
    QDateTime holidayDate;
    std::optional<QString> name;
    std::optional<QString> phoneNumberId;
    // Read from a plain date rather than a date and time.
    bool isDateOnly = false;

    // `now` stands in for a missing or unreadable date.
    static Holiday fromMap(const Json& row, const QDateTime& now = QDateTime::currentDateTime());

    // A plain date is past from the first moment of the next local day, however long the day was
    // (23 or 25 hours when the clocks change); a date with a time is past 24 hours after it.
    bool isPast(const QDateTime& now) const;

    bool operator==(const Holiday&) const = default;
};

}  // namespace zelmo
