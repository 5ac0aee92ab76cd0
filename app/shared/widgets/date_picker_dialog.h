#pragma once

#include "shared/widgets/action_dialog.h"

#include <QDate>

#include <optional>

namespace zelmo {

class KitCalendar;

// Picks one day between two bounds: a month calendar under a help text, "Cancel" and "OK".
class DatePickerDialog : public ActionDialog {
    Q_OBJECT
public:
    DatePickerDialog(const QString& helpText, const QDate& initial, const QDate& first, const QDate& last,
                     QWidget* parent = nullptr);

    // The picked day, or none when the dialog was cancelled or closed.
    static QCoro::Task<std::optional<QDate>> pick(QWidget* parent, QString helpText, QDate initial, QDate first, QDate last);

    QDate date() const;
    KitCalendar* calendar() const { return m_calendar; }

private:
    KitCalendar* m_calendar;
};

}  // namespace zelmo
