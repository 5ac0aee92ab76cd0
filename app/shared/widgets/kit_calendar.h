#pragma once

#include <QCalendarWidget>

namespace zelmo {

// A month calendar in the kit's look for the date pickers: no grid or week numbers, weeks from
// Sunday, plain navigation, days outside the selectable span greyed.
class KitCalendar : public QCalendarWidget {
    Q_OBJECT
public:
    KitCalendar(const QDate& first, const QDate& last, QWidget* parent = nullptr);
};

}  // namespace zelmo
