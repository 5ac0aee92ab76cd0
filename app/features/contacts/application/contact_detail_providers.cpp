/*
 * Loads one contact, and its timeline, by id through the current repository. Reloads travel along
 * a chain from the contacts list to the contact and on to its timeline. Both loaders also watch
 * the repository, so a replaced one is picked up.
 */
#include "features/contacts/application/contact_detail_providers.h"

#include "features/contacts/application/contact_filter_notifier.h"
#include "features/contacts/application/contact_picker_provider.h"
#include "features/contacts/application/contact_repository_provider.h"
#include "features/contacts/application/contacts_providers.h"

namespace zelmo {

const state::FutureProviderFamily<std::optional<Contact>, QString> contactProvider{
    "contact", [](state::Ref& ref, QString id) -> QCoro::Task<std::optional<Contact>> {
        // The list itself is not used: watching it only ties this contact's reload to it.
        ref.watch(contactsProvider);
        const std::shared_ptr<ContactRepository> repository = ref.watch(contactRepositoryProvider);
        QCoro::Task<std::optional<Contact>> read = repository->byId(id);
        co_return co_await std::move(read);
    }};

const state::FutureProviderFamily<std::vector<TimelineEntry>, QString> contactTimelineProvider{
    "contactTimeline", [](state::Ref& ref, QString id) -> QCoro::Task<std::vector<TimelineEntry>> {
        // Watched for the reload alone; the timeline is read by id and does not need the contact's
        // value.
        ref.watch(contactProvider(id));
        const std::shared_ptr<ContactRepository> repository = ref.watch(contactRepositoryProvider);
        QCoro::Task<std::vector<TimelineEntry>> read = repository->timeline(id);
        co_return co_await std::move(read);
    }};

}  // namespace zelmo
