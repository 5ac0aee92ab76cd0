/*
 * Turns picked wall-clock times into instants and judges whether they make a possible session.
 * timeIn() and timeOut() both take their calendar day from the session's time in, read in the
 * given zone, and leave the rest to wallTime(); check() then compares finished instants, so it
 * needs no zone. No state is kept between calls.
 */
#include "features/attendance/presentation/correction_times.h"

namespace zelmo {
namespace {

QString hoursAndMinutes(qint64 minutes) { return QStringLiteral("%1 h %2 m").arg(minutes / 60).arg(minutes % 60); }

}  // namespace

QDateTime CorrectionTimes::wallTime(const QDate& day, const QTime& time, const QTimeZone& zone) {
    const QTime minute(time.hour(), time.minute());
    // While the result is invalid, each try counts from the picked minute: 02:30 in a gap from
    // 02:00 to 03:00 is tried as 02:31, 02:32 and so on, and lands on 03:00 at step 30.
    QDateTime at(day, minute, zone);
    // In a gap, step on a minute at a time to the first wall time that exists (gaps last at most hours).
    for (int step = 1; !at.isValid() && step <= 24 * 60; ++step) {
        at = QDateTime(day, minute.addSecs(60 * step), zone);
    }
    return at;
}

QDateTime CorrectionTimes::timeIn(const QDateTime& current, const QTime& picked, const QTimeZone& zone) {
    return wallTime(current.toTimeZone(zone).date(), picked, zone);
}

QDateTime CorrectionTimes::timeOut(const QDateTime& timeIn, bool nextDay, const QTime& picked, const QTimeZone& zone) {
    return wallTime(timeIn.toTimeZone(zone).date().addDays(nextDay ? 1 : 0), picked, zone);
}

bool CorrectionTimes::endsOnLaterDay(const QDateTime& timeIn, const QDateTime& timeOut, const QTimeZone& zone) {
    return timeOut.toTimeZone(zone).date() > timeIn.toTimeZone(zone).date();
}

CorrectionTimes::Problems CorrectionTimes::check(const QDateTime& timeIn, const std::optional<QDateTime>& timeOut,
                                                 const QDateTime& now, std::optional<std::chrono::minutes> longest) {
    Problems problems;
    // The 0 never acts as a limit, since both length tests look at `longest` first. With 960
    // minutes the bound is 57600 seconds, and a session of exactly that length passes.
    const qint64 most = longest ? longest->count() : 0;
    if (timeIn > now) {
        problems.timeIn = QStringLiteral("Time in cannot be in the future");
    } else if (longest && !timeOut && timeIn.secsTo(now) > most * 60) {
        problems.timeIn = QStringLiteral("A session lasts at most %1; set the time out").arg(hoursAndMinutes(most));
    }
    // Order is tested first, so the length named in the last message is above zero.
    if (timeOut && *timeOut <= timeIn) {
        problems.timeOut = QStringLiteral("Time out must be after time in; tick Next day for a shift past midnight");
    } else if (timeOut && *timeOut > now) {
        problems.timeOut = QStringLiteral("Time out cannot be in the future");
    } else if (timeOut && longest && timeIn.secsTo(*timeOut) > most * 60) {
        problems.timeOut =
            QStringLiteral("A session lasts at most %1; this one is %2").arg(hoursAndMinutes(most), length(timeIn, *timeOut));
    }
    return problems;
}

QString CorrectionTimes::length(const QDateTime& timeIn, const QDateTime& timeOut) { return hoursAndMinutes(timeIn.secsTo(timeOut) / 60); }

}  // namespace zelmo
