#pragma once

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace zelmo {

// The day, time and zone of a pasted SCHEDULE value ("tom august 1 // 1:30pm PST", "3/14/27 9.30pm",
// "today 11:15am cst"). Every rule is one left-to-right scan, so any text is read in linear time.
struct BookingScheduleText {
    std::optional<QDate> date;
    std::optional<QTime> time;
    std::optional<QString> timezone;

    // How many days before today a booking's date may lie: the form offers no earlier day, and a
    // pasted date without a year further back than that is next year's.
    static constexpr int kDaysBack = 30;

    // `today` is the local date the relative words and a date without a year are read against.
    static BookingScheduleText read(const QString& text, QDate today);
};

}  // namespace zelmo
