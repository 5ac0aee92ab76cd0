/*
 * Reduces the two row lists to one day's figures in one pass over each. The agents' rows build the
 * set of ids that may count, and the sessions are then sorted against it into people present and
 * people still timed in. The headcounts are set sizes, so an agent with several sessions is one
 * person, while the hours of all those sessions add up.
 */
#include "features/attendance/domain/attendance_summary.h"

#include "core/data/backend_timestamp.h"
#include "core/data/row_reader.h"

#include <QSet>
#include <QString>

namespace zelmo {

AttendanceSummary AttendanceSummary::count(const Json& agents, const Json& sessions, const QDate& day, const QDateTime& now) {
    QSet<QString> all;
    QSet<QString> available;
    for (const RowReader& agent : RowReader::rows(agents, QStringLiteral("profiles"))) {
        const QString id = agent.requiredText("id");
        all.insert(id);
        if (agent.text("presence") == QLatin1String("available")) {
            available.insert(id);
        }
    }
    QSet<QString> present;
    QSet<QString> open;
    double hours = 0;
    for (const RowReader& session : RowReader::rows(sessions, QStringLiteral("attendance"))) {
        const QString userId = session.requiredText("user_id");
        // Only agents count in the divisor, so only their hours go into the total: a supervisor's
        // day would otherwise raise the agents' average.
        if (!all.contains(userId)) {
            continue;
        }
        const bool closed = session.has("time_out");
        // A missing or unreadable date gives an invalid QDate, which differs from a valid `day`,
        // so the closed session is left out.
        if (closed && QDate::fromString(session.text("date").value_or(QString()), Qt::ISODate) != day) {
            continue;
        }
        present.insert(userId);
        if (closed) {
            hours += session.decimal("total_hours").value_or(0);
            continue;
        }
        open.insert(userId);
        if (const auto timeIn = BackendTimestamp::fromJson(session.json()["time_in"])) {
            // Integer division drops the spare seconds first: 5430 seconds are 90 whole minutes,
            // so 1.5 hours.
            hours += static_cast<double>(timeIn->secsTo(now) / 60) / 60.0;
        }
    }
    AttendanceSummary summary;
    summary.totalAgents = static_cast<int>(all.size());
    summary.timedIn = static_cast<int>(open.size());
    summary.availableNow = static_cast<int>((open & available).size());
    // An agent with a closed and an open session is in both sets and counts as timed in only.
    // `open` is a subset of `present`, so this can't go below zero.
    summary.timedOutToday = static_cast<int>(present.size() - open.size());
    summary.absentToday = static_cast<int>(all.size() - present.size());
    summary.averageHours = present.isEmpty() ? 0 : hours / static_cast<double>(present.size());
    return summary;
}

}  // namespace zelmo
