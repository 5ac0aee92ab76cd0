#pragma once

#include "shared/providers/supabase_instance.h"

#include "state/provider.h"

namespace zelmo {

// The process-wide backend client; the session controller watches it, and the session's repositories
// watch it through sessionClientProvider. Tests override it.
inline const state::Provider<supabase::SupabaseClient*> supabaseClientProvider{
    "supabaseClient", [](state::Ref&) { return &SupabaseInstance::client(); }, state::global};

}  // namespace zelmo
