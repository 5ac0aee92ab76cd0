#pragma once

#include "features/client_sheet/data/zelmo_repository.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/session_client_provider.h"

#include "state/provider.h"

#include <memory>

namespace zelmo {

// Made again for a new client handle and on every database revision, so the open sheet follows other
// users' changes as they happen (its grid updates the rows in place).
inline const state::Provider<std::shared_ptr<ZelmoRepository>> zelmoRepositoryProvider{
    "zelmoRepository", [](state::Ref& ref) {
        ref.watch(databaseRevisionProvider);
        return std::make_shared<ZelmoRepository>(ref.watch(sessionClientProvider));
    }};

}  // namespace zelmo
