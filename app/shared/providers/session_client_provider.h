#pragma once

#include "shared/providers/supabase_client_provider.h"

#include "state/provider.h"

namespace zelmo {

// The backend client as the signed-in session uses it: every request carries this session's credentials
// and none goes out once it has ended, whoever holds a repository built on it then (an action still
// running after sign-out fails unsent instead of speaking as the next user). The session's repositories
// are built on it; only what serves every user (the session controller's own calls) uses the process's
// client directly.
inline const state::Provider<supabase::SupabaseClient*> sessionClientProvider{
    "sessionClient", [](state::Ref& ref) { return &ref.watch(supabaseClientProvider)->sessionBound(); }};

}  // namespace zelmo
