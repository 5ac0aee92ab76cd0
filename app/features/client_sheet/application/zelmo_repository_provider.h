#pragma once

#include "features/client_sheet/data/zelmo_repository.h"
#include "shared/providers/supabase_client_provider.h"

#include "state/provider.h"

#include <memory>

namespace zelmo {

// Made again only for a new client handle: the sheet's lists do not follow every backend change,
// they load again when a view invalidates them after its own writes.
inline const state::Provider<std::shared_ptr<ZelmoRepository>> zelmoRepositoryProvider{
    "zelmoRepository", [](state::Ref& ref) { return std::make_shared<ZelmoRepository>(ref.watch(supabaseClientProvider)); }};

}  // namespace zelmo
