#pragma once

#include "shared/widgets/action_dialog.h"
#include "shared/widgets/date_range.h"

#include <optional>

class QPushButton;

namespace zelmo {

class Clock;
class PlainLabel;
class RangeCalendar;

// Picks a span of days: shortcuts (Today, Last 7 days, This month, …) worked out on the given clock,
// and a calendar of two months side by side (one when the window is phone-sized) where a first click
// starts a range and a second click ends it. Days outside [first, last] cannot be picked, and
// shortcuts are cut to them.
class DateRangePickerDialog : public ActionDialog {
    Q_OBJECT
public:
    DateRangePickerDialog(Clock& clock, const std::optional<DateRange>& initial, const QDate& first, const QDate& last,
                          QWidget* parent = nullptr);

    // The picked range, or none when the dialog was cancelled or closed.
    static QCoro::Task<std::optional<DateRange>> pick(Clock& clock, QWidget* parent, std::optional<DateRange> initial,
                                                      QDate first, QDate last);

    std::optional<DateRange> range() const;
    void setRange(const std::optional<DateRange>& range);
    // The shortcut buttons, in order.
    const QList<QPushButton*>& presetButtons() const { return m_presets; }
    RangeCalendar* calendar() const { return m_calendar; }
    QString caption() const;

private:
    void showRange();

    RangeCalendar* m_calendar;
    PlainLabel* m_caption;
    QList<QPushButton*> m_presets;
};

}  // namespace zelmo
