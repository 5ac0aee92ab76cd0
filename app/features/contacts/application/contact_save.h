#pragma once

#include "features/auth/application/session_job.h"
#include "features/contacts/data/contact_repository.h"
#include "features/contacts/domain/contact.h"

namespace zelmo {

// Stores a new contact or the changes to one, then reads the contact lists (the page's and the pickers')
// again.
class ContactSave final : public SessionJobOf<Contact> {
public:
    ContactSave(state::ProviderContainer& container, ActionReporter reporter, ContactRepository::Form form);

private:
    QCoro::Task<Contact> run() override;

    ContactRepository::Form m_form;
};

}  // namespace zelmo
