#pragma once

#include "features/contacts/domain/contact.h"
#include "features/contacts/domain/contact_status.h"
#include "shared/widgets/form_scaffold_dialog.h"

#include <QCoroTask>

#include <optional>

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AppDropdown;
class ContactPhoneField;
class TextField;

// Creates a contact or edits one: name, company, three phone numbers checked as they are typed,
// e-mail, place, status, source and tags. Below 600 pixels of window width the form covers the window
// with its actions in a top bar; wider, it is a dialog 560 pixels wide.
class ContactFormDialog : public FormScaffoldDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 560;

    // Opens the form over `context`'s window for `existing`, or for a new contact when none. A number
    // in `initialPhone` goes into the primary field when that is empty, else into the mobile field when
    // that is empty, else into the alternate field in place of what it held. True after a save, false
    // after "Cancel" or closing.
    static QCoro::Task<bool> show(QWidget* context, state::ProviderContainer& container,
                                  std::optional<Contact> existing = std::nullopt,
                                  std::optional<QString> initialPhone = std::nullopt);

    ContactFormDialog(state::ProviderContainer& container, std::optional<Contact> existing,
                      const std::optional<QString>& initialPhone, bool phoneLayout, QWidget* parent = nullptr);

    TextField* fullNameField() const { return m_fullName; }
    TextField* companyField() const { return m_company; }
    ContactPhoneField* primaryPhone() const { return m_primary; }
    ContactPhoneField* mobilePhone() const { return m_mobile; }
    ContactPhoneField* alternatePhone() const { return m_alternate; }
    TextField* emailField() const { return m_email; }
    TextField* cityField() const { return m_city; }
    TextField* stateField() const { return m_state; }
    TextField* zipField() const { return m_zip; }
    AppDropdown* statusChoice() const { return m_status; }
    TextField* sourceField() const { return m_source; }
    TextField* tagsField() const { return m_tags; }
    // The red note shown while the chosen status is Do Not Call.
    QWidget* dncNotice() const { return m_dncNotice; }
    ContactStatus chosenStatus() const { return m_chosen; }

    // The tags text as a list: split at commas, trimmed, empty pieces dropped, repeats kept.
    static QStringList splitTags(const QString& text);

private:
    QWidget* buildFields();
    void placeInitialPhone(const QString& phone);
    void chooseStatus(ContactStatus status);
    QCoro::Task<> submit();

    state::ProviderContainer& m_container;
    std::optional<Contact> m_existing;
    TextField* m_fullName;
    TextField* m_company;
    ContactPhoneField* m_primary;
    ContactPhoneField* m_mobile;
    ContactPhoneField* m_alternate;
    TextField* m_email;
    TextField* m_city;
    TextField* m_state;
    TextField* m_zip;
    AppDropdown* m_status;
    TextField* m_source;
    TextField* m_tags;
    QWidget* m_dncNotice;
    ContactStatus m_chosen = ContactStatus::newContact;
};

}  // namespace zelmo
