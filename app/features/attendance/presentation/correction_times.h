#pragma once

#include <QDateTime>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <chrono>
#include <optional>

namespace zelmo {

// What a picked hour and minute make of a session's times in the correction dialog, and whether the
// result is a session that could have happened. Hours and minutes are on `zone`'s wall, the clock the
// attendance pages show. A wall time the clocks skip (a change to summer time) moves forward to the
// first one that exists.
class CorrectionTimes {
public:
    CorrectionTimes() = delete;

    // What is wrong with each time, as the dialog says it under that time's button.
    struct Problems {
        std::optional<QString> timeIn;
        std::optional<QString> timeOut;

        bool any() const { return timeIn || timeOut; }
    };

    // The time in's own day at the picked time.
    static QDateTime timeIn(const QDateTime& current, const QTime& picked, const QTimeZone& zone);
    // The picked time on the time in's day, or on the day after it when the user said so: a time out
    // is never moved to another day by guessing, since a wrong guess stores a day-long shift.
    static QDateTime timeOut(const QDateTime& timeIn, bool nextDay, const QTime& picked, const QTimeZone& zone);
    // Whether the time out falls on a later calendar day than the time in.
    static bool endsOnLaterDay(const QDateTime& timeIn, const QDateTime& timeOut, const QTimeZone& zone);
    // Neither time after `now`, the time out after the time in, and, when the longest session is
    // known, the session no longer than it: closed, from its time in to its time out; still open, from
    // its time in to `now`. The backend holds the same bounds.
    static Problems check(const QDateTime& timeIn, const std::optional<QDateTime>& timeOut, const QDateTime& now,
                          std::optional<std::chrono::minutes> longest);
    // The session's length in whole hours and minutes ("8 h 5 m").
    static QString length(const QDateTime& timeIn, const QDateTime& timeOut);
    // `day` at `time` (seconds zero) on `zone`'s wall.
    static QDateTime wallTime(const QDate& day, const QTime& time, const QTimeZone& zone);
};

}  // namespace zelmo
