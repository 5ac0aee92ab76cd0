#pragma once

#include "features/routing/domain/business_hours.h"

#include <QCoroTask>
#include <QTime>
#include <QWidget>

class QPushButton;

namespace zelmo {

class AppSwitch;
class PlainLabel;

// One weekday of a number's opening hours: its name, a switch that is on while the day is open,
// and either "Closed" or the opening and closing times as buttons that open a time picker.
class DayHoursRow : public QWidget {
    Q_OBJECT
public:
    explicit DayHoursRow(BusinessHours day, QWidget* parent = nullptr);

    static QString weekdayName(int dayOfWeek);
    // "09:00:00" shows as 09:00; a text of four characters or fewer shows whole.
    static QString buttonText(const QString& time);
    // Where the picker starts for a stored time: 09:00 when the hour is not a whole number, the
    // minute 0 when it is missing or not one.
    static QTime pickerStart(const QString& time);
    // A picked time as the backend stores it.
    static QString storedText(const QTime& time);

    const BusinessHours& day() const { return m_day; }
    AppSwitch* openSwitch() const { return m_open; }
    QPushButton* openButton() const { return m_openButton; }
    QPushButton* closeButton() const { return m_closeButton; }

    QCoro::Task<> pickOpening();
    QCoro::Task<> pickClosing();

private:
    void show();
    QCoro::Task<std::optional<QString>> pick(QString current);

    BusinessHours m_day;
    AppSwitch* m_open;
    PlainLabel* m_closed;
    QWidget* m_times;
    QPushButton* m_openButton;
    QPushButton* m_closeButton;
};

}  // namespace zelmo
