#pragma once

#include "shared/providers/supabase_instance.h"

#include "state/provider.h"

namespace zelmo {

// The process-wide backend client; every repository provider watches it. Tests override it.
inline const state::Provider<supabase::SupabaseClient*> supabaseClientProvider{
    "supabaseClient", [](state::Ref&) { return &SupabaseInstance::client(); }, state::global};

}  // namespace zelmo
