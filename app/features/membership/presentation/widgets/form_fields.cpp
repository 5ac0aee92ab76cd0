/*
 * Builds captioned text fields that differ only in their check and in whether the text is hidden.
 */
#include "features/membership/presentation/widgets/form_fields.h"

namespace zelmo {
namespace {

TextField* make(const QString& label, TextField::Check check, bool hidden) {
    TextField::Options options;
    options.label = label;
    options.hidden = hidden;
    options.check = std::move(check);
    return new TextField(std::move(options));
}

}  // namespace

TextField* FormFields::text(const QString& label, const std::optional<QString>& required, bool hidden) {
    TextField::Check check;
    if (required) {
        // The message is copied into the check, since `required` is a reference that may be gone
        // when the check runs. A text of two spaces trims to nothing and gives the message; " a "
        // passes.
        check = [message = *required](const QString& text) -> std::optional<QString> {
            return text.trimmed().isEmpty() ? std::optional(message) : std::nullopt;
        };
    }
    return make(label, std::move(check), hidden);
}

TextField* FormFields::checked(const QString& label, TextField::Check check) {
    return make(label, std::move(check), false);
}

}  // namespace zelmo
