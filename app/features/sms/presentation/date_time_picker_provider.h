#pragma once

#include "features/sms/presentation/date_time_picker.h"
#include "features/sms/presentation/dialog_date_time_picker.h"

#include "state/provider.h"

#include <memory>

namespace zelmo {

// How the messaging pages ask for a day and a time; tests put a picker of their own here.
inline const state::Provider<std::shared_ptr<DateTimePicker>> dateTimePickerProvider{
    "dateTimePicker",
    [](state::Ref&) -> std::shared_ptr<DateTimePicker> { return std::make_shared<DialogDateTimePicker>(); }};

}  // namespace zelmo
