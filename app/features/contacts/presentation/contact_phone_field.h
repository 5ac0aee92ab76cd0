#pragma once

#include "shared/widgets/text_field.h"

namespace zelmo {

// A phone number field of the contact form. Under the typed number it says what will be stored (the
// E.164 form) or that the number is not dialable, with a green or red mark at the end; on saving it
// refuses a number that cannot be dialled, and an empty one when the field is required.
class ContactPhoneField : public TextField {
    Q_OBJECT
public:
    ContactPhoneField(const QString& label, bool required, QWidget* parent = nullptr);

    // The check the form runs on saving: the message for `text`, or none.
    static std::optional<QString> problem(const QString& label, bool required, const QString& text);

private:
    void refresh();
};

}  // namespace zelmo
