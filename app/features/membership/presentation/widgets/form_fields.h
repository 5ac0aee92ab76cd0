#pragma once

#include "shared/widgets/text_field.h"

#include <QString>

#include <optional>

namespace zelmo {

// The text fields of the membership forms.
class FormFields {
public:
    FormFields() = delete;

    // A captioned field; with `required`, a blank text (spaces only) fails with that message.
    static TextField* text(const QString& label, const std::optional<QString>& required = std::nullopt, bool hidden = false);
    // A captioned field whose text must pass `check`.
    static TextField* checked(const QString& label, TextField::Check check);
};

}  // namespace zelmo
