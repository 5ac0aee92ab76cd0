/*
 * Saves a contact form as a session job and returns the contact as stored. The form is moved into
 * the repository call, so a job can run only once.
 */
#include "features/contacts/application/contact_save.h"

#include "features/contacts/application/contact_picker_provider.h"
#include "features/contacts/application/contact_repository_provider.h"
#include "features/contacts/application/contacts_providers.h"

#include "state/provider_container.h"

namespace zelmo {

ContactSave::ContactSave(state::ProviderContainer& container, ActionReporter reporter, ContactRepository::Form form)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Saving the contact")), m_form(std::move(form)) {}

QCoro::Task<Contact> ContactSave::run() {
    const std::shared_ptr<ContactRepository> repository = container().read(contactRepositoryProvider);
    Contact saved = co_await step(repository->save(std::move(m_form)));
    container().invalidate(contactsProvider);
    // The pickers' list is loaded separately and does not watch contactsProvider, so it needs its
    // own invalidation.
    container().invalidate(contactPickerProvider);
    co_return saved;
}

}  // namespace zelmo
