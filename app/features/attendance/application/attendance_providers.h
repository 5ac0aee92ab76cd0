#pragma once

#include "features/attendance/application/attendance_filter_notifier.h"
#include "features/attendance/application/attendance_search_notifier.h"
#include "features/attendance/application/my_attendance_range_notifier.h"
#include "features/attendance/data/attendance_repository.h"

#include "state/future_provider.h"
#include "state/notifier_provider.h"
#include "state/provider.h"
#include "state/stream_provider.h"

#include <QSet>

#include <memory>
#include <optional>
#include <vector>

namespace zelmo {

// A new repository on every database revision, so everything built on it loads again.
extern const state::Provider<std::shared_ptr<AttendanceRepository>> attendanceRepositoryProvider;
// The company's attendance clock and the longest session (AttendanceRules::desk() when they cannot be
// had); never fails. Asked again on every database revision.
extern const state::FutureProvider<AttendanceRules> attendanceRulesProvider;
// The rules as a value: the desk's own clock until the backend's arrive. Rebuilds its watchers only
// when the rules changed.
extern const state::Provider<AttendanceRules> attendanceClockProvider;
// The business day on the company's clock at the application clock's now, at local midnight; never
// fails. Read while a page shows attendance, again on every database revision.
extern const state::FutureProvider<QDateTime> businessTodayProvider;
// Users with an open session dated from the day before the business day on (a session opened before
// midnight and still open counts); the empty set while nobody is signed in. A live stream of its own,
// so a database revision reads nothing again; open while a page shows attendance.
extern const state::StreamProvider<QSet<QString>> timedInUserIdsProvider;
// The two above as values: their reloads rebuild a watcher only when the day or the set changed.
state::Provider<state::AsyncValue<QDateTime>> businessDay();
state::Provider<state::AsyncValue<QSet<QString>>> timedInUserIds();
// The business day's figures; loads again whenever anyone times in or out.
extern const state::FutureProvider<AttendanceSummary> attendanceSummaryProvider;
extern const state::NotifierProvider<AttendanceFilterNotifier> attendanceFilterProvider;
extern const state::NotifierProvider<AttendanceSearchNotifier> attendanceSearchProvider;
// The filtered sessions whose name contains the trimmed search term (case-insensitive); loads again
// on any time in or out, filter or term change.
extern const state::FutureProvider<std::vector<AttendanceRecord>> attendanceListProvider;
extern const state::NotifierProvider<MyAttendanceRangeNotifier> myAttendanceRangeProvider;
// The signed-in user's sessions in the personal range; loads again after their own time in or out.
extern const state::FutureProvider<std::vector<AttendanceRecord>> myAttendanceProvider;
// The signed-in user's open session; none while signed out.
extern const state::FutureProvider<std::optional<AttendanceRecord>> currentSessionProvider;

// Keeps the records whose name contains the term, trimmed and compared in lower case; a blank term
// keeps all.
std::vector<AttendanceRecord> matchingName(std::vector<AttendanceRecord> records, const QString& term);

}  // namespace zelmo
