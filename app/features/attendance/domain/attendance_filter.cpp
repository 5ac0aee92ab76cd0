/*
 * Builds the default week and edited copies of the supervisors' filter, and hashes the same five
 * fields that equality compares.
 */
#include "features/attendance/domain/attendance_filter.h"

#include <QHashFunctions>

namespace zelmo {

AttendanceFilter AttendanceFilter::copyWith(const Changes& changes) const {
    AttendanceFilter next = *this;
    next.from = changes.from.value_or(from);
    next.to = changes.to.value_or(to);
    next.userId = changes.clearUser ? std::nullopt : changes.userId ? changes.userId : userId;
    next.agentType = changes.clearAgentType ? std::nullopt : changes.agentType ? changes.agentType : agentType;
    next.status = changes.clearStatus ? std::nullopt : changes.status ? changes.status : status;
    return next;
}

AttendanceFilter AttendanceFilter::initial(const QDate& today) {
    // Calendar days, not 6 × 86,400 s: across a change of clocks the latter lands on the wrong day.
    AttendanceFilter filter;
    // Six days back, because today is itself the seventh: for the 10th the range starts on the
    // 4th.
    filter.from = today.addDays(-6).startOfDay();
    filter.to = today.startOfDay();
    return filter;
}

std::size_t qHash(const AttendanceFilter& filter, std::size_t seed) noexcept {
    // The has_value() flag keeps no user apart from an empty user id, which value_or() alone would
    // hash alike.
    return qHashMulti(seed, filter.from, filter.to, filter.userId.value_or(QString()), filter.userId.has_value(),
                      filter.agentType ? filter.agentType->index() : -1, filter.status ? filter.status->index() : -1);
}

}  // namespace zelmo
