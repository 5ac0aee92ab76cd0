/*
 * Sets up a QCalendarWidget once, in the constructor: the span of dates, the headers, the
 * weekend's text colour and a style sheet for the parts inside. Picking and paging stay with the
 * Qt class.
 */
#include "shared/widgets/kit_calendar.h"

#include <QTableView>
#include <QTextCharFormat>
#include <QToolButton>

namespace zelmo {

KitCalendar::KitCalendar(const QDate& first, const QDate& last, QWidget* parent) : QCalendarWidget(parent) {
    setMinimumDate(first);
    setMaximumDate(last);
    setGridVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    setFirstDayOfWeek(Qt::Sunday);
    // The weekend keeps the text colour; the theme's red would read as an error.
    QTextCharFormat weekend;
    // The colour is copied into the format here, so a later palette change does not reach the
    // weekend days by itself.
    weekend.setForeground(palette().color(QPalette::Text));
    setWeekdayTextFormat(Qt::Saturday, weekend);
    setWeekdayTextFormat(Qt::Sunday, weekend);
    setMinimumSize(300, 280);
    // The first rule matches the object name Qt gives its own navigation bar.
    setStyleSheet(QStringLiteral(
        "QWidget#qt_calendar_navigationbar { background: transparent; }"
        "QToolButton { color: palette(text); font-weight: 600; min-width: 0; padding: 4px 8px; }"
        "QToolButton::menu-indicator { image: none; width: 0; }"
        "QTableView { border: none; border-radius: 0; background: palette(base); "
        "selection-background-color: palette(highlight); selection-color: palette(highlighted-text); }"));
}

}  // namespace zelmo
