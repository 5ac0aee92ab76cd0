#pragma once

#include "features/contacts/data/contact_repository.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/session_client_provider.h"

#include "state/provider.h"

#include <memory>

namespace zelmo {

// A new repository after every change the backend reports, so every contact list built on it loads again.
inline const state::Provider<std::shared_ptr<ContactRepository>> contactRepositoryProvider{
    "contactRepository", [](state::Ref& ref) {
        ref.watch(databaseRevisionProvider);
        return std::make_shared<ContactRepository>(ref.watch(sessionClientProvider));
    }};

}  // namespace zelmo
