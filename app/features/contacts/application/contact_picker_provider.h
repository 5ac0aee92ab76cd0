#pragma once

#include "features/contacts/application/contact_repository_provider.h"
#include "features/contacts/domain/contact.h"

#include "state/future_provider.h"

#include <vector>

namespace zelmo {

// The contacts that pickers offer and typed numbers are matched against: the unfiltered list, in its
// order. Loads again on every backend change.
inline const state::FutureProvider<std::vector<Contact>> contactPickerProvider{
    "contactPicker", [](state::Ref& ref) -> QCoro::Task<std::vector<Contact>> {
        const std::shared_ptr<ContactRepository> repository = ref.watch(contactRepositoryProvider);
        QCoro::Task<std::vector<Contact>> list = repository->list(ContactFilter{});
        co_return co_await std::move(list);
    }};

}  // namespace zelmo
