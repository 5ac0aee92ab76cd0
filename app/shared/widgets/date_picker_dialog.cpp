/*
 * Asks for a single day with a calendar placed in an ActionDialog. The static pick() builds the
 * dialog, awaits its answer and turns it into an optional day, and activating a day in the
 * calendar accepts the dialog directly.
 */
#include "shared/widgets/date_picker_dialog.h"

#include "core/utils/async/dialog_answer.h"
#include "shared/widgets/kit_calendar.h"

#include <QPointer>
#include <QVBoxLayout>

namespace zelmo {

DatePickerDialog::DatePickerDialog(const QString& helpText, const QDate& initial, const QDate& first, const QDate& last,
                                   QWidget* parent)
    : ActionDialog(helpText, QStringLiteral("Cancel"), QStringLiteral("OK"), parent),
      m_calendar(new KitCalendar(first, last, this)) {
    m_calendar->setSelectedDate(initial);
    body()->addWidget(m_calendar);
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
}

QDate DatePickerDialog::date() const { return m_calendar->selectedDate(); }

QCoro::Task<std::optional<QDate>> DatePickerDialog::pick(QWidget* parent, QString helpText, QDate initial, QDate first,
                                                         QDate last) {
    // Not deleted on close: the answer arrives queued, after the dialog has closed.
    QPointer<DatePickerDialog> dialog = new DatePickerDialog(helpText, initial, first, last, parent);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool picked = co_await std::move(asking);
    std::optional<QDate> day;
    // The QPointer is null if the dialog was destroyed during the wait, for instance along with
    // its parent, so it is tested before the date is read.
    if (dialog && picked) {
        day = dialog->date();
    }
    co_return day;
}

}  // namespace zelmo
