#pragma once

#include "shared/widgets/plain_label.h"

#include <optional>

namespace zelmo {

// The small red line under a form control that says what is wrong with it; hidden while nothing is.
// For the controls that are not a TextField (which has its own): text boxes, pickers, choices.
class FieldError : public PlainLabel {
    Q_OBJECT
public:
    explicit FieldError(QWidget* parent = nullptr);

    void setMessage(const std::optional<QString>& message);
    std::optional<QString> message() const;
};

}  // namespace zelmo
