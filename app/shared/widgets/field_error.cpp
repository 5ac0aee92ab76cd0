/*
 * Keeps a message's text and the label's visibility in step, starting hidden, so a form can show
 * or clear an error in one call.
 */
#include "shared/widgets/field_error.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/typography.h"

namespace zelmo {

FieldError::FieldError(QWidget* parent) : PlainLabel({}, parent) {
    setFont(Typography::caption());
    setWordWrap(true);
    Typography::setTextColor(this, AppColors::danger());
    hide();
}

void FieldError::setMessage(const std::optional<QString>& message) {
    setText(message.value_or(QString()));
    setVisible(message.has_value());
}

// No separate flag is kept: empty text reads back as no message.
std::optional<QString> FieldError::message() const { return text().isEmpty() ? std::nullopt : std::optional(text()); }

}  // namespace zelmo
