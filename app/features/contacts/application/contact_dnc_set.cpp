/*
 * Runs the Do Not Call change for one contact as a session job, with a description that depends on
 * the direction. The contact is held by value until the job runs.
 */
#include "features/contacts/application/contact_dnc_set.h"

#include "features/contacts/application/contact_repository_provider.h"
#include "features/contacts/application/contacts_providers.h"

#include "state/provider_container.h"

namespace zelmo {

ContactDncSet::ContactDncSet(state::ProviderContainer& container, ActionReporter reporter, Contact contact, bool on)
    : SessionJobOf(container, std::move(reporter),
                   on ? QStringLiteral("Marking the contact Do Not Call") : QStringLiteral("Removing the contact from the DNC list")),
      m_contact(std::move(contact)), m_on(on) {}

QCoro::Task<> ContactDncSet::run() {
    const std::shared_ptr<ContactRepository> repository = container().read(contactRepositoryProvider);
    co_await step(repository->setDnc(m_contact, m_on));
    // Comes after the awaited step, so the reload sees the change; a step that throws skips it.
    container().invalidate(contactsProvider);
}

}  // namespace zelmo
