/*
 * Reads one attendance row into a record and derives the hours shown from it. Stored hours win
 * over the clock: countableHours() and workedMinutes() turn to elapsed() only when there are none,
 * and the two text methods then show dashes.
 */
#include "features/attendance/domain/attendance_record.h"

#include "core/data/row_reader.h"
#include "core/errors/row_type_error.h"
#include "core/utils/formatters/fmt.h"

#include <cmath>

namespace zelmo {

AttendanceRecord AttendanceRecord::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("attendance"));
    AttendanceRecord record;
    record.id = reader.requiredText("id");
    record.userId = reader.requiredText("user_id");
    // Only the first ten characters count, so a time after the date is ignored; an impossible day
    // such as 30 February throws below.
    const QDate day = QDate::fromString(reader.requiredText("date").left(10), Qt::ISODate);
    if (!day.isValid()) {
        throw RowTypeError(QStringLiteral("attendance.date"), QStringLiteral("a date"));
    }
    record.date = day.startOfDay();
    record.timeIn = reader.requiredTimestamp("time_in");
    record.timeOut = reader.timestamp("time_out");
    record.totalHours = reader.decimal("total_hours");
    record.status = AttendanceStatus::fromWire(reader.text("status"));
    record.autoClosed = reader.boolean("auto_closed").value_or(false);
    record.correctionReason = reader.text("correction_reason");
    record.ipAddress = reader.text("ip_address");
    record.deviceInfo = reader.text("device_info");
    // A row read without the embed, as in myHistory(), leaves the staff fields empty.
    if (const std::optional<RowReader> profile = reader.object("profiles")) {
        record.fullName = profile->text("full_name");
        record.role = AppRole::fromWire(profile->text("role"));
        // An agent type that find() does not know leaves the field empty and does not fail the
        // row.
        if (const auto type = AgentType::find(profile->text("agent_type"))) {
            record.agentType = AgentType(*type);
        }
        record.presence = AgentPresence::fromWire(profile->text("presence"));
    }
    return record;
}

std::chrono::milliseconds AttendanceRecord::elapsed(const QDateTime& now) const {
    return std::chrono::milliseconds(timeIn.msecsTo(timeOut.value_or(now)));
}

double AttendanceRecord::countableHours(const QDateTime& now) const {
    if (totalHours) {
        return *totalHours;
    }
    // Cut before dividing: 7 h 30 min 59 s becomes 450 minutes and so 7.5 hours.
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(elapsed(now));
    return static_cast<double>(minutes.count()) / 60.0;
}

std::chrono::minutes AttendanceRecord::workedMinutes(const QDateTime& now) const {
    if (totalHours) {
        // Rounding undoes the two decimals: 50 minutes stored as 0.83 hours gives 49.8, which
        // rounds to 50, where a cut would give 49.
        return std::chrono::minutes(std::llround(*totalHours * 60.0));
    }
    return std::chrono::duration_cast<std::chrono::minutes>(elapsed(now));
}

QString AttendanceRecord::storedHoursText() const {
    return totalHours ? Fmt::workedTime(std::chrono::minutes(std::llround(*totalHours * 60.0))) : QStringLiteral("--");
}

QString AttendanceRecord::payrollHoursText() const {
    return totalHours ? QString::number(*totalHours, 'f', 2) : QStringLiteral("--");
}

}  // namespace zelmo
