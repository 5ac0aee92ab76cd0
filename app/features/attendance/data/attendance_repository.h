#pragma once

#include "features/attendance/domain/attendance_filter.h"
#include "features/attendance/domain/attendance_record.h"
#include "features/attendance/domain/attendance_rules.h"
#include "features/attendance/domain/attendance_summary.h"

#include "base/clock.h"
#include "supabase/supabase_client.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zelmo {

// Attendance on the backend: the caller's own sessions through the backend's procedures, the
// supervisors' list, the day's figures, corrections and the live set of timed-in users. Holds no
// state. Every failure leaves as the AppFailure that AppFailure::from makes of it, except where
// noted.
class AttendanceRepository {
public:
    explicit AttendanceRepository(supabase::SupabaseClient& client, Clock& clock = Clock::system())
        : m_client(client), m_clock(clock) {}

    // The backend's business day at local midnight; the local day when it cannot be had. Never fails.
    QCoro::Task<QDateTime> businessToday();
    // The company's attendance clock and the longest session; the desk's own clock, with no known
    // limit, when they cannot be had. Never fails.
    QCoro::Task<AttendanceRules> rules();
    // The session opened, or none when the backend answered with no row.
    QCoro::Task<std::optional<AttendanceRecord>> timeIn();
    // True when a session was closed, false when the backend closed none. A failed call throws: a
    // lost reply must not tell a timed-in user they have no session.
    QCoro::Task<bool> timeOut();
    QCoro::Task<std::optional<AttendanceRecord>> currentSession();
    // Every session the filter selects, with its staff profile, newest time in first.
    QCoro::Task<std::vector<AttendanceRecord>> list(AttendanceFilter filter);
    // Every session of the signed-in user in the days given, newest first; none without a query
    // while nobody is signed in.
    QCoro::Task<std::vector<AttendanceRecord>> myHistory(std::optional<QDateTime> from, std::optional<QDateTime> to);
    QCoro::Task<AttendanceSummary> summaryForToday(QDateTime day);
    // Writes the new times (the time out only when given) and the trimmed reason; a blank reason is
    // refused before anything is sent.
    QCoro::Task<> correct(QString id, QString reason, QDateTime timeIn, std::optional<QDateTime> timeOut);
    // The users with a session dated `since` or later and no time out, again on every change.
    std::unique_ptr<supabase::TableStream> watchTimedInUserIds(const QDateTime& since,
                                                               std::function<void(QSet<QString>)> onData,
                                                               std::function<void(std::exception_ptr)> onError) const;

    // The set of users of `rows` without a time out.
    static QSet<QString> openUserIds(const Json& rows);

private:
    // A procedure's reply as one row: the first of a list, the object itself, or none.
    static std::optional<Json> _single(const Json& reply);

    supabase::SupabaseClient& m_client;
    Clock& m_clock;
};

}  // namespace zelmo
