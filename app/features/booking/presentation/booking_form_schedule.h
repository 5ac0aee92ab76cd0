#pragma once

#include "features/booking/presentation/booking_form_row.h"

#include <QCoroTask>
#include <QDate>
#include <QTime>

#include <optional>

class QPushButton;

namespace zelmo {

class BookingFormChoiceField;
class Clock;

// The booking form's appointment line: the date and the time, each picked in a dialog, and the time
// zone. The date picker offers 30 days back to a year ahead of today, widened to take in a date the
// field already holds (an older booking being edited keeps its day pickable).
class BookingFormSchedule : public BookingFormRow {
    Q_OBJECT
public:
    explicit BookingFormSchedule(const Clock& clock, QWidget* parent = nullptr);

    const std::optional<QDate>& date() const { return m_date; }
    const std::optional<QTime>& time() const { return m_time; }
    QString timezone() const;
    void setDate(std::optional<QDate> date);
    void setTime(std::optional<QTime> time);
    void setTimezone(const QString& zone);

    QPushButton* dateButton() const { return m_dateButton; }
    QPushButton* timeButton() const { return m_timeButton; }
    BookingFormChoiceField* timezoneChoice() const { return m_zone; }

private:
    // What the date picker opens on and offers at `now`.
    struct DateRange {
        QDate initial;
        QDate first;
        QDate last;
    };
    DateRange dateRange(const QDateTime& now) const;
    QCoro::Task<> pickDate();
    QCoro::Task<> pickTime();

    const Clock& m_clock;
    QPushButton* m_dateButton;
    QPushButton* m_timeButton;
    BookingFormChoiceField* m_zone;
    std::optional<QDate> m_date;
    std::optional<QTime> m_time;
};

}  // namespace zelmo
