/*
 * Forwards requests for the contact form and the picker to their dialogs, adding the container the
 * form needs.
 */
#include "features/contacts/presentation/contact_dialog_opener.h"

#include "features/contacts/presentation/contact_form_dialog.h"
#include "features/contacts/presentation/contact_picker_dialog.h"

namespace zelmo {

QCoro::Task<bool> ContactDialogOpener::openForm(QWidget* context, std::optional<Contact> existing, QString number) const {
    // An empty `number` still arrives as a filled optional; the form trims it and treats blank
    // text as no number.
    return ContactFormDialog::show(context, m_container, std::move(existing), std::move(number));
}

QCoro::Task<std::optional<Contact>> ContactDialogOpener::pick(std::vector<Contact> contacts, QWidget* parent) const {
    return ContactPickerDialog::pick(std::move(contacts), parent);
}

}  // namespace zelmo
