#pragma once

#include <QDateTime>
#include <QString>

namespace zelmo {

class Clock;

// How a callback stands in time, as its row words it.
class CallbackTiming {
public:
    CallbackTiming() = delete;

    // Overdue when its time lies before now.
    static bool isOverdue(const QDateTime& scheduledFor, const Clock& clock);
    // "Was due 2h ago" once past; ahead: "Due in 5m", "Due in 3h", "Due in 2d" up to six days, then
    // "Due " and the date.
    static QString text(const QDateTime& scheduledFor, const Clock& clock);
};

}  // namespace zelmo
