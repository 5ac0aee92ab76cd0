#pragma once

#include "shared/widgets/date_range.h"

#include <QDate>
#include <QList>
#include <QWidget>

#include <optional>

class QToolButton;

namespace zelmo {

class MonthGrid;
class PlainLabel;

// The kit's range calendar: one or more months side by side under one pair of month arrows. A
// first click starts a range on its day and the next click ends it, in either order; days outside
// [first, last] cannot be picked and the arrows stop at their months. From the keyboard the arrow
// keys move a ringed day (Page Up and Page Down by a month) and Enter or Space clicks it.
class RangeCalendar : public QWidget {
    Q_OBJECT
public:
    RangeCalendar(const QDate& first, const QDate& last, const QDate& today, int months, QWidget* parent = nullptr);

    std::optional<DateRange> range() const { return m_range; }
    // Shows `range` (cut to nothing when it lies outside the selectable days) and turns to its months.
    void setRange(const std::optional<DateRange>& range);
    // What a click on `day` does.
    void pickDay(const QDate& day);
    // A range has been started and waits for its other end.
    bool awaitingEnd() const { return m_awaitingEnd; }

    // Turns so that the month of `day` is the first one shown, kept within the selectable months.
    void showMonths(const QDate& day);
    QDate firstShownMonth() const { return m_firstMonth; }
    int monthCount() const { return int(m_grids.size()); }
    MonthGrid* grid(int index) const { return m_grids.value(index); }
    QString monthTitle(int index) const;
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    QDate focusDay() const { return m_focusDay; }

signals:
    void rangeChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();
    void moveFocusDay(const QDate& day);

    QDate m_first;
    QDate m_last;
    QDate m_firstMonth;
    QDate m_focusDay;
    std::optional<DateRange> m_range;
    bool m_awaitingEnd = false;
    QList<MonthGrid*> m_grids;
    QList<PlainLabel*> m_titles;
    QToolButton* m_previous;
    QToolButton* m_next;
};

}  // namespace zelmo
