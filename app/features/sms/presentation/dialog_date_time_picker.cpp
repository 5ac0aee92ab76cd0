/*
 * Forwards both questions to the UI kit's dialogs and returns their tasks directly.
 */
#include "features/sms/presentation/dialog_date_time_picker.h"

#include "shared/widgets/date_picker_dialog.h"
#include "shared/widgets/time_picker_dialog.h"

namespace zelmo {

QCoro::Task<std::optional<QDate>> DialogDateTimePicker::pickDate(QWidget* parent, QString helpText, QDate initial,
                                                                 QDate first, QDate last) {
    // Not a coroutine itself: the caller awaits the dialog's own task, and a cancelled dialog
    // reaches it as an empty optional.
    return DatePickerDialog::pick(parent, std::move(helpText), initial, first, last);
}

QCoro::Task<std::optional<QTime>> DialogDateTimePicker::pickTime(QWidget* parent, QString helpText, QTime initial) {
    return TimePickerDialog::pick(parent, std::move(helpText), initial);
}

}  // namespace zelmo
