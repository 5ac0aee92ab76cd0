/*
 * Holds the supervisors' list filter and replaces it whole on each change. build() stores the
 * rules and clock that fresh() needs, so reset() can work out a new window later without a Ref.
 */
#include "features/attendance/application/attendance_filter_notifier.h"

#include "features/attendance/application/attendance_providers.h"
#include "features/auth/application/signed_in_user.h"
#include "shared/providers/app_clock_provider.h"

namespace zelmo {

// A change of user or rules runs this again, which drops the choices made so far. The clock is
// only read, so passing time alone does not reset the filter.
AttendanceFilter AttendanceFilterNotifier::build(state::Ref& ref) {
    ref.watch(signedInUserProvider);
    m_rules = ref.watch(attendanceClockProvider);
    m_clock = ref.read(appClockProvider);
    return fresh();
}

AttendanceFilter AttendanceFilterNotifier::fresh() const { return AttendanceFilter::initial(m_rules.businessDay(m_clock->now())); }

void AttendanceFilterNotifier::setRange(const QDateTime& from, const QDateTime& to) { setState(state().copyWith({.from = from, .to = to})); }

void AttendanceFilterNotifier::setUser(const std::optional<QString>& userId) {
    // copyWith() gets an explicit flag for clearing, because a field left out, as setRange() does
    // with this one, must keep its value.
    setState(state().copyWith({.userId = userId, .clearUser = !userId}));
}

void AttendanceFilterNotifier::setAgentType(const std::optional<AgentType>& type) {
    setState(state().copyWith({.agentType = type, .clearAgentType = !type}));
}

void AttendanceFilterNotifier::setStatus(const std::optional<AttendanceStatus>& status) {
    setState(state().copyWith({.status = status, .clearStatus = !status}));
}

void AttendanceFilterNotifier::reset() { setState(fresh()); }

}  // namespace zelmo
