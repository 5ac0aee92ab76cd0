/*
 * Stores a note for one contact as a session job and then has that contact's timeline read again.
 */
#include "features/contacts/application/contact_note_add.h"

#include "features/contacts/application/contact_repository_provider.h"
#include "features/contacts/application/contact_detail_providers.h"

#include "state/provider_container.h"

namespace zelmo {

ContactNoteAdd::ContactNoteAdd(state::ProviderContainer& container, ActionReporter reporter, QString contactId, QString text)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Adding the note")), m_contactId(std::move(contactId)),
      m_text(std::move(text)) {}

QCoro::Task<> ContactNoteAdd::run() {
    const std::shared_ptr<ContactRepository> repository = container().read(contactRepositoryProvider);
    co_await step(repository->addNote(m_contactId, m_text));
    // Only this contact's timeline is marked stale, as a note changes neither the list nor other
    // timelines. Nothing is invalidated when the step throws.
    container().invalidate(contactTimelineProvider(m_contactId));
}

}  // namespace zelmo
