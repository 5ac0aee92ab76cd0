#pragma once

#include "shared/widgets/date_range.h"

#include <QDate>
#include <QWidget>

#include <optional>

namespace zelmo {

// One month of the kit's calendar, painted: the weekday letters, then the days in six weeks from
// Sunday. Days outside the selectable span are greyed and ignore clicks; a picked range is drawn as a
// band with its two ends filled; today has a ring.
class MonthGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kCellWidth = 40;
    static constexpr int kCellHeight = 36;
    static constexpr int kHeaderHeight = 28;
    static constexpr int kWeeks = 6;

    explicit MonthGrid(QWidget* parent = nullptr);

    // Any day of the month to show.
    void setMonth(const QDate& day);
    QDate month() const { return m_month; }
    void setSelectable(const QDate& first, const QDate& last);
    void setToday(const QDate& today);
    void setRange(const std::optional<DateRange>& range);
    // The day the keyboard is on, ringed; none hides the ring.
    void setFocusDay(const QDate& day);

    // Where a day of the shown month is drawn; empty for any other day.
    QRect dayRect(const QDate& day) const;
    // The day of the shown month drawn at `point`, else an invalid date.
    QDate dayAt(const QPoint& point) const;
    bool isSelectable(const QDate& day) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    // A selectable day was clicked.
    void dayClicked(const QDate& day);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QPoint origin() const;
    QDate gridStart() const;

    QDate m_month;
    QDate m_first;
    QDate m_last;
    QDate m_today;
    QDate m_hovered;
    QDate m_focusDay;
    std::optional<DateRange> m_range;
};

}  // namespace zelmo
