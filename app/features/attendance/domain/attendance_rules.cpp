/*
 * Checks the backend's attendance rules and uses them to turn instants into business days and
 * captions. fromMap() returns a complete set or throws, so rules from it have a longest session,
 * while those from desk() have none.
 */
#include "features/attendance/domain/attendance_rules.h"

#include "core/data/row_reader.h"
#include "core/errors/row_type_error.h"

namespace zelmo {

AttendanceRules AttendanceRules::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("attendance_rules"));
    AttendanceRules rules;
    // QTimeZone does not throw on an unknown id but becomes invalid, so the test below must come
    // before the zone is used.
    rules.zone = QTimeZone(reader.requiredText("time_zone").toUtf8());
    if (!rules.zone.isValid()) {
        throw RowTypeError(QStringLiteral("attendance_rules.time_zone"), QStringLiteral("a time zone"));
    }
    const std::optional<qint64> dayStart = reader.integer("day_start_hour");
    const std::optional<qint64> longest = reader.integer("longest_session_minutes");
    // The range is tested on the 64-bit value, before the cast to int further down could cut it.
    if (!dayStart || *dayStart < 0 || *dayStart > 23) {
        throw RowTypeError(QStringLiteral("attendance_rules.day_start_hour"), QStringLiteral("an hour"));
    }
    if (!longest || *longest <= 0) {
        throw RowTypeError(QStringLiteral("attendance_rules.longest_session_minutes"), QStringLiteral("a number of minutes"));
    }
    rules.dayStartHour = static_cast<int>(*dayStart);
    rules.longestSession = std::chrono::minutes(*longest);
    return rules;
}

AttendanceRules AttendanceRules::desk() { return AttendanceRules{}; }

QDate AttendanceRules::businessDay(const QDateTime& at) const {
    // The wall time's fields, not an instant: a day that starts at 06:00 moves back by six wall hours
    // whatever the clocks did that night.
    const QDateTime wall = wallTime(at);
    // UTC has no clock changes, so the subtraction is plain: with a 06:00 start, 05:59 on the 10th
    // becomes 23:59 on the 9th, and 06:00 becomes midnight on the 10th.
    return QDateTime(wall.date(), wall.time(), QTimeZone::utc()).addSecs(-3600LL * dayStartHour).date();
}

QString AttendanceRules::zoneCaption(const QDateTime& at) const {
    return QStringLiteral("Times in %1 (%2)")
        .arg(QString::fromUtf8(zone.id()), zone.displayName(at, QTimeZone::OffsetName));
}

QString AttendanceRules::longestText() const {
    if (!longestSession) {
        return {};
    }
    const auto minutes = longestSession->count();
    // 720 minutes reads "12 h" and 750 reads "12 h 30 m"; less than an hour keeps its zero, so 45
    // reads "0 h 45 m".
    return minutes % 60 == 0 ? QStringLiteral("%1 h").arg(minutes / 60) : QStringLiteral("%1 h %2 m").arg(minutes / 60).arg(minutes % 60);
}

}  // namespace zelmo
