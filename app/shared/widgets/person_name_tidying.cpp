/*
 * Rewrites the text on editingFinished, which Return raises as well as leaving the field.
 */
#include "shared/widgets/person_name_tidying.h"

#include "shared/widgets/text_field.h"

#include "base/person_name.h"

#include <QLineEdit>

namespace zelmo {

void PersonNameTidying::attach(TextField* field) {
    QLineEdit* input = field->input();
    QObject::connect(input, &QLineEdit::editingFinished, input, [input] {
        const QString tidy = PersonName::tidy(input->text());
        // setText moves the caret and clears the undo history, so a name that is already tidy is
        // left alone.
        if (tidy != input->text()) {
            input->setText(tidy);
        }
    });
}

}  // namespace zelmo
