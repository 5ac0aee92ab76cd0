#include "features/attendance/presentation/correction_times.h"

namespace zelmo {

QDateTime CorrectionTimes::wallTime(const QDate& day, const QTime& time) {
    const QTime minute(time.hour(), time.minute());
    QDateTime at(day, minute);
    // In a gap, step on a minute at a time to the first wall time that exists (gaps last at most hours).
    for (int step = 1; !at.isValid() && step <= 24 * 60; ++step) {
        at = QDateTime(day, minute.addSecs(60 * step));
    }
    return at;
}

QDateTime CorrectionTimes::timeIn(const QDateTime& current, const QTime& picked) {
    return wallTime(current.toLocalTime().date(), picked);
}

QDateTime CorrectionTimes::timeOut(const QDateTime& timeIn, const std::optional<QDateTime>& current, const QTime& picked) {
    if (current) {
        return wallTime(current->toLocalTime().date(), picked);
    }
    const QDateTime sameDay = wallTime(timeIn.toLocalTime().date(), picked);
    return sameDay > timeIn ? sameDay : wallTime(timeIn.toLocalTime().date().addDays(1), picked);
}

}  // namespace zelmo
