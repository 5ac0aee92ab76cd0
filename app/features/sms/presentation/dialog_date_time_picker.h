#pragma once

#include "features/sms/presentation/date_time_picker.h"

namespace zelmo {

// The picker of the running application: the UI kit's date and time dialogs.
class DialogDateTimePicker final : public DateTimePicker {
public:
    QCoro::Task<std::optional<QDate>> pickDate(QWidget* parent, QString helpText, QDate initial, QDate first,
                                               QDate last) override;
    QCoro::Task<std::optional<QTime>> pickTime(QWidget* parent, QString helpText, QTime initial) override;
};

}  // namespace zelmo
