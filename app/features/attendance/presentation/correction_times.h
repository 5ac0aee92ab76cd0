#pragma once

#include <QDateTime>
#include <QTime>

#include <optional>

namespace zelmo {

// What a picked hour and minute make of a session's times in the correction dialog. A wall time
// the local clocks skip (a change to summer time) moves forward to the first one that exists.
class CorrectionTimes {
public:
    CorrectionTimes() = delete;

    // The time in's own day at the picked time.
    static QDateTime timeIn(const QDateTime& current, const QTime& picked);
    // The time out's day, or the time in's when there is no time out. Without a time out, a picked
    // time not after the time in lands on the next day: a session left open overnight is closed the
    // morning after.
    static QDateTime timeOut(const QDateTime& timeIn, const std::optional<QDateTime>& current, const QTime& picked);
    // `day` at `time` (seconds zero) in local time.
    static QDateTime wallTime(const QDate& day, const QTime& time);
};

}  // namespace zelmo
