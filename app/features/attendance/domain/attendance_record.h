#pragma once

#include "features/attendance/domain/attendance_status.h"
#include "features/auth/domain/agent_presence.h"
#include "features/auth/domain/agent_type.h"
#include "features/auth/domain/app_role.h"

#include "base/json.h"

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace zelmo {

// One attendance session. `date` is the business day the backend gave it, as that calendar day at
// local midnight (start of day, so a zone that skips midnight still gets a valid time); the times are
// instants, which the pages show on the company's attendance clock (AttendanceRules). The staff fields come only from an embedded "profiles" object.
struct AttendanceRecord {
    QString id;
    QString userId;
    QDateTime date;
    QDateTime timeIn;
    std::optional<QDateTime> timeOut;
    std::optional<double> totalHours;
    AttendanceStatus status = AttendanceStatus::completed;
    bool autoClosed = false;
    std::optional<QString> correctionReason;
    std::optional<QString> ipAddress;
    std::optional<QString> deviceInfo;
    std::optional<QString> fullName;
    std::optional<AppRole> role;
    std::optional<AgentType> agentType;
    std::optional<AgentPresence> presence;

    // Strict: a missing id, user, date or time in, or a column of another type, throws RowTypeError.
    static AttendanceRecord fromMap(const Json& row);

    // From time in to time out, or to `now` while the session is open.
    std::chrono::milliseconds elapsed(const QDateTime& now) const;
    // The stored hours when the backend gave them; otherwise the elapsed time cut to whole minutes.
    double countableHours(const QDateTime& now) const;
    // The whole minutes worked: those the stored hours stand for when the backend gave them (it rounds
    // whole minutes to hundredths of an hour, so the minutes come back exactly); otherwise the elapsed
    // time cut to whole minutes. Sums of these read as the rows do.
    std::chrono::minutes workedMinutes(const QDateTime& now) const;
    // The stored hours as time worked, "h:mm" to the nearest minute ("7:30"), "--" when the backend gave none.
    QString storedHoursText() const;
    // The stored hours as payroll counts them, with two decimals ("7.50"), "--" when the backend gave none.
    QString payrollHoursText() const;

    bool operator==(const AttendanceRecord&) const = default;
};

}  // namespace zelmo
