#pragma once

#include "base/json.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

namespace zelmo {

// What the booking form holds when it is saved, as the user left it, and the columns it writes.
struct BookingFormEntry {
    QString categoryId;
    QString name;
    QString age;
    QString ltType;
    QString country;
    std::optional<QString> civilStatus;
    QString number;
    QString numberNote;
    QString email;
    QDate scheduleDate;
    QTime scheduleTime;
    QString timezone;
    QString leadsSource;
    QString dialer;
    QString remarks;

    // The booking's columns in the order they are written: texts trimmed, optional ones null when
    // blank, the number as typed (the backend derives its E.164 form), the date as YYYY-MM-DD and the
    // time as HH:MM:00. The date and the time must be set.
    Json columns() const;
};

}  // namespace zelmo
