/*
 * Derives changed copies, a display name and durations from a call's fields. Nothing here alters
 * an existing ActiveCall, so a new state means a new object.
 */
#include "features/softphone/domain/active_call.h"

#include <algorithm>

namespace zelmo {

ActiveCall ActiveCall::copyWith(const Changes& changes) const {
    Fields next = m;
    // An absent change means keep, so copyWith can set or replace this value but cannot clear it.
    next.telnyxCallId = changes.telnyxCallId ? changes.telnyxCallId : m.telnyxCallId;
    next.answeredAt = changes.answeredAt ? changes.answeredAt : m.answeredAt;
    next.endedAt = changes.endedAt ? changes.endedAt : m.endedAt;
    next.state = changes.state.value_or(m.state);
    // A present false counts as a change, which is how unmuting gets through.
    next.isMuted = changes.isMuted.value_or(m.isMuted);
    next.isOnHold = changes.isOnHold.value_or(m.isOnHold);
    next.notConnected = changes.notConnected ? changes.notConnected : m.notConnected;
    return ActiveCall(std::move(next));
}

QString ActiveCall::displayName() const {
    const QString name = m.contactName.value_or(QString()).trimmed();
    return name.isEmpty() ? m.remoteNumber : name;
}

std::chrono::milliseconds ActiveCall::elapsed(const Clock& clock) const {
    const QDateTime& from = m.answeredAt ? *m.answeredAt : m.startedAt;
    return std::chrono::milliseconds(from.msecsTo(clock.now()));
}

std::chrono::milliseconds ActiveCall::talkTime(const Clock& clock) const {
    if (!m.answeredAt) {
        return std::chrono::milliseconds(0);
    }
    const QDateTime end = m.endedAt ? *m.endedAt : clock.now();
    // Clamped because the clock can be set back during a call: an end two seconds before the
    // answer gives 0, not -2000.
    return std::chrono::milliseconds(std::max<qint64>(0, m.answeredAt->msecsTo(end)));
}

}  // namespace zelmo
