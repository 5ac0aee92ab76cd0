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

QDateTime CorrectionTimes::timeOut(const QDateTime& timeIn, bool nextDay, const QTime& picked) {
    return wallTime(timeIn.toLocalTime().date().addDays(nextDay ? 1 : 0), picked);
}

bool CorrectionTimes::endsOnLaterDay(const QDateTime& timeIn, const QDateTime& timeOut) {
    return timeOut.toLocalTime().date() > timeIn.toLocalTime().date();
}

CorrectionTimes::Problems CorrectionTimes::check(const QDateTime& timeIn, const std::optional<QDateTime>& timeOut,
                                                 const QDateTime& now) {
    Problems problems;
    if (timeIn > now) {
        problems.timeIn = QStringLiteral("Time in cannot be in the future");
    }
    if (timeOut && *timeOut <= timeIn) {
        problems.timeOut = endsOnLaterDay(timeIn, *timeOut)
                               ? QStringLiteral("Time out must be after time in")
                               : QStringLiteral("Time out must be after time in; tick Next day for a shift past midnight");
    } else if (timeOut && *timeOut > now) {
        problems.timeOut = QStringLiteral("Time out cannot be in the future");
    }
    return problems;
}

QString CorrectionTimes::length(const QDateTime& timeIn, const QDateTime& timeOut) {
    const qint64 minutes = timeIn.secsTo(timeOut) / 60;
    return QStringLiteral("%1 h %2 m").arg(minutes / 60).arg(minutes % 60);
}

}  // namespace zelmo
