#pragma once

#include "features/leads/data/lead_repository.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/session_client_provider.h"

#include "state/provider.h"

#include <memory>

namespace zelmo {

// A new repository after every change the backend reports, so every list built on it loads again.
inline const state::Provider<std::shared_ptr<LeadRepository>> leadRepositoryProvider{
    "leadRepository", [](state::Ref& ref) {
        ref.watch(databaseRevisionProvider);
        return std::make_shared<LeadRepository>(ref.watch(sessionClientProvider), *ref.read(appClockProvider));
    }};

}  // namespace zelmo
