/*
 * Keeps the picked range, the first shown month and the focus day as its state, which refresh
 * copies into the month grids, their titles and the arrows. Clicks in a grid and Enter or Space
 * lead to pickDay, the arrow keys to moveFocusDay and the arrow buttons to showMonths. Only
 * showMonths sets m_firstMonth, which is thus the first day of a month, as the comparisons
 * elsewhere rely on. Code that changes the state must call refresh afterwards, or the grids keep
 * showing the old one.
 */
#include "shared/widgets/range_calendar.h"

#include "shared/widgets/month_grid.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

QDate monthOf(const QDate& day) { return QDate(day.year(), day.month(), 1); }

// The button's text is a bare glyph, so the tip also serves as the name that screen readers
// announce.
QToolButton* arrow(const QString& text, const QString& tip, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setAutoRaise(true);
    button->setFixedSize(32, 32);
    QFont font = button->font();
    font.setPixelSize(24);
    button->setFont(font);
    return button;
}

}  // namespace

// Expects `first` not to be after `last`, since days and months are clamped between them.
RangeCalendar::RangeCalendar(const QDate& first, const QDate& last, const QDate& today, int months, QWidget* parent)
    : QWidget(parent),
      m_first(first),
      m_last(last),
      m_previous(arrow(QStringLiteral("\u2039"), QStringLiteral("Previous month"), this)),
      m_next(arrow(QStringLiteral("\u203A"), QStringLiteral("Next month"), this)) {
    setObjectName(QStringLiteral("rangeCalendar"));
    setFocusPolicy(Qt::StrongFocus);
    m_focusDay = last;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    // At least one month is built, even when asked for none.
    const int count = qMax(1, months);
    for (int index = 0; index < count; ++index) {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        auto* heading = new QHBoxLayout;
        heading->setSpacing(0);
        if (index == 0) {
            heading->addWidget(m_previous);
        } else {
            // Leaves the width of the missing arrow free, so the title stays centred over its
            // grid. With a single month both arrows share its heading.
            heading->addSpacing(m_previous->width());
        }
        auto* title = new PlainLabel({}, this);
        title->setFont(Typography::strong());
        title->setAlignment(Qt::AlignCenter);
        heading->addWidget(title, 1);
        if (index == count - 1) {
            heading->addWidget(m_next);
        } else {
            heading->addSpacing(m_next->width());
        }
        column->addLayout(heading);
        auto* grid = new MonthGrid(this);
        grid->setSelectable(first, last);
        grid->setToday(today);
        connect(grid, &MonthGrid::dayClicked, this, &RangeCalendar::pickDay);
        column->addWidget(grid);
        row->addLayout(column);
        m_titles.append(title);
        m_grids.append(grid);
    }
    connect(m_previous, &QToolButton::clicked, this, [this] { showMonths(m_firstMonth.addMonths(-1)); });
    connect(m_next, &QToolButton::clicked, this, [this] { showMonths(m_firstMonth.addMonths(1)); });
    // With nothing picked the last selectable month is the last one shown.
    showMonths(m_last.addMonths(1 - count));
}

// Replaces any range, including one that waits for its end. rangeChanged is emitted even when the
// range stays the same, so a handler that calls setRange without a check would loop.
void RangeCalendar::setRange(const std::optional<DateRange>& range) {
    m_range.reset();
    if (range) {
        // With 10 March as the first selectable day, 1 to 15 March becomes 10 to 15 March. A range
        // wholly outside comes out reversed and is dropped.
        const DateRange cut{qMax(range->first, m_first), qMin(range->last, m_last)};
        if (cut.first <= cut.last) {
            m_range = cut;
        }
    }
    m_awaitingEnd = false;
    if (m_range) {
        // The range's last month is the last one shown.
        showMonths(m_range->last.addMonths(1 - monthCount()));
        m_focusDay = m_range->last;
    }
    // Needed even after showMonths, which refreshed before the focus day moved and does not run at
    // all without a range.
    refresh();
    emit rangeChanged();
}

// Emits rangeChanged for both ends of a range; a listener that wants finished ranges checks
// awaitingEnd. The shown months do not turn, even if `day` lies outside them.
void RangeCalendar::pickDay(const QDate& day) {
    if (!day.isValid() || day < m_first || day > m_last) {
        return;
    }
    m_focusDay = day;
    if (m_awaitingEnd && m_range) {
        // While the end is awaited the range is a single day, so clicking the 12th and then the
        // 5th gives 5 to 12, and clicking the same day twice gives that day alone.
        m_range = DateRange{qMin(m_range->first, day), qMax(m_range->first, day)};
        m_awaitingEnd = false;
    } else {
        m_range = DateRange{day, day};
        m_awaitingEnd = true;
    }
    refresh();
    emit rangeChanged();
}

void RangeCalendar::showMonths(const QDate& day) {
    const QDate earliest = monthOf(m_first);
    // The last month shown should not pass the month of m_last: with January to June selectable
    // and two months shown, the latest first month is May, and asking for June shows May and June.
    // If fewer months are selectable than shown, qMax keeps the bounds in order and the later
    // grids run past the end.
    const QDate latest = qMax(earliest, monthOf(m_last).addMonths(1 - monthCount()));
    m_firstMonth = qBound(earliest, monthOf(day), latest);
    refresh();
}

QString RangeCalendar::monthTitle(int index) const { return m_titles.value(index) ? m_titles[index]->text() : QString(); }

void RangeCalendar::refresh() {
    // A fixed locale keeps the month names in English whatever the system's language is.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    for (int index = 0; index < monthCount(); ++index) {
        const QDate month = m_firstMonth.addMonths(index);
        m_grids[index]->setMonth(month);
        m_grids[index]->setRange(m_range);
        // The focus day is handed on only while the calendar has the keyboard focus; otherwise the
        // grids get a null date.
        m_grids[index]->setFocusDay(hasFocus() ? m_focusDay : QDate());
        m_titles[index]->setText(english.toString(month, QStringLiteral("MMMM yyyy")));
    }
    m_previous->setEnabled(m_firstMonth > monthOf(m_first));
    m_next->setEnabled(m_firstMonth.addMonths(monthCount() - 1) < monthOf(m_last));
}

void RangeCalendar::moveFocusDay(const QDate& day) {
    // A move past either end stops on the end itself: Up from two days after m_first lands on
    // m_first.
    m_focusDay = qBound(m_first, day, m_last);
    // Turn only as far as needed to keep the day in view.
    if (m_focusDay < m_firstMonth) {
        showMonths(m_focusDay);
    } else if (m_focusDay >= m_firstMonth.addMonths(monthCount())) {
        // Makes the day's month the last one shown: with March and April in view, moving to 1 May
        // shows April and May.
        showMonths(m_focusDay.addMonths(1 - monthCount()));
    } else {
        refresh();
    }
}

void RangeCalendar::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Left:
        moveFocusDay(m_focusDay.addDays(-1));
        break;
    case Qt::Key_Right:
        moveFocusDay(m_focusDay.addDays(1));
        break;
    case Qt::Key_Up:
        moveFocusDay(m_focusDay.addDays(-7));
        break;
    case Qt::Key_Down:
        moveFocusDay(m_focusDay.addDays(7));
        break;
    case Qt::Key_PageUp:
        // addMonths falls back to the month's last day, so Page Up from 31 March lands on the last
        // day of February.
        moveFocusDay(m_focusDay.addMonths(-1));
        break;
    case Qt::Key_PageDown:
        moveFocusDay(m_focusDay.addMonths(1));
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        pickDay(m_focusDay);
        break;
    default:
        // Keys not used here go to the base class, which ignores them so that they can reach the
        // parent.
        QWidget::keyPressEvent(event);
    }
}

void RangeCalendar::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Focus decides whether refresh passes on the focus day, so gaining and losing it both need a
    // refresh.
    refresh();
}

void RangeCalendar::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    refresh();
}

}  // namespace zelmo
