#pragma once

#include "base/json.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTimeZone>

#include <chrono>
#include <optional>

namespace zelmo {

// How the backend keeps attendance: the company's zone, in which every session's day and times are
// read and in which "today" is the business day, the hour at which a business day starts, and the
// longest a session may last. Every attendance page shows its dates and times on this one clock.
struct AttendanceRules {
    QTimeZone zone = QTimeZone::systemTimeZone();
    int dayStartHour = 0;
    // Unknown when the backend could not be asked; the backend still refuses a longer session.
    std::optional<std::chrono::minutes> longestSession;

    // From "time_zone", "day_start_hour" and "longest_session_minutes"; throws RowTypeError on a
    // missing or wrongly typed value or a zone this machine does not know.
    static AttendanceRules fromMap(const Json& row);
    // What the desk can tell alone: its own zone, days starting at midnight, no known limit.
    static AttendanceRules desk();

    // The business day `at` falls on.
    QDate businessDay(const QDateTime& at) const;
    // `instant` on this clock's wall.
    QDateTime wallTime(const QDateTime& instant) const { return instant.toTimeZone(zone); }
    // Which clock the times are on, as the pages say it: "Times in Asia/Manila (UTC+08:00)".
    QString zoneCaption(const QDateTime& at) const;
    // The longest session as a person reads it ("12 h", "12 h 30 m"); empty when unknown.
    QString longestText() const;

    bool operator==(const AttendanceRules&) const = default;
};

}  // namespace zelmo
