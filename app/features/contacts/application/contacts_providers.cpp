/*
 * Provides the filtered contacts, the tags in use and the selected contact's id. The list depends
 * on the user, the repository and the filter, and the tags follow the list. The selection stands
 * apart and watches nothing here.
 */
#include "features/contacts/application/contacts_providers.h"

#include "features/auth/application/signed_in_user.h"
#include "features/contacts/application/contact_filter_notifier.h"
#include "features/contacts/application/contact_repository_provider.h"

namespace zelmo {

const state::FutureProvider<std::vector<Contact>> contactsProvider{
    "contacts", [](state::Ref& ref) -> QCoro::Task<std::vector<Contact>> {
        // The user is not passed on; watching makes a change of sign-in load the list again.
        ref.watch(signedInUserProvider);
        const std::shared_ptr<ContactRepository> repository = ref.watch(contactRepositoryProvider);
        QCoro::Task<std::vector<Contact>> list = repository->list(ref.watch(contactFilterProvider));
        co_return co_await std::move(list);
    }};

const state::FutureProvider<QStringList> contactTagsProvider{
    "contactTags", [](state::Ref& ref) -> QCoro::Task<QStringList> {
        // Ties the tags to the list, because saving a contact invalidates the list and may bring
        // in new tags.
        ref.watch(contactsProvider);
        const std::shared_ptr<ContactRepository> repository = ref.watch(contactRepositoryProvider);
        QCoro::Task<QStringList> tags = repository->tags();
        co_return co_await std::move(tags);
    }};

const state::NotifierProvider<ValueNotifier<std::optional<QString>>> selectedContactProvider{
    "selectedContact", ValueNotifier<std::optional<QString>>::starting(std::nullopt)};

}  // namespace zelmo
