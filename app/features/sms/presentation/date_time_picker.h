#pragma once

#include <QCoroTask>
#include <QDate>
#include <QString>
#include <QTime>

#include <optional>

class QWidget;

namespace zelmo {

// Asks the user for a day, then for a time of day. Screens ask through this seam so that tests can
// answer in place of the dialogs.
class DateTimePicker {
public:
    virtual ~DateTimePicker() = default;

    // A day from `first` to `last`, `initial` preselected; none when cancelled.
    virtual QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QString helpText, QDate initial, QDate first,
                                                       QDate last) = 0;
    // An hour and minute, `initial` preselected; none when cancelled.
    virtual QCoro::Task<std::optional<QTime>> pickTime(QWidget* parent, QString helpText, QTime initial) = 0;
};

}  // namespace zelmo
