#pragma once

#include "features/auth/application/session_job.h"
#include "features/contacts/domain/contact.h"

namespace zelmo {

// Puts every number of a contact on the Do Not Call list, or takes them off it, then reads the contacts
// again.
class ContactDncSet final : public SessionJobOf<void> {
public:
    ContactDncSet(state::ProviderContainer& container, ActionReporter reporter, Contact contact, bool on);

private:
    QCoro::Task<> run() override;

    Contact m_contact;
    bool m_on;
};

}  // namespace zelmo
