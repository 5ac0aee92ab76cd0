#pragma once

#include "shared/providers/supabase_client_provider.h"

#include "state/provider.h"

namespace zelmo {

// The backend client as the signed-in session uses it: every request carries this session's credentials
// and none goes out with the next user's, whoever holds a repository built on it then (an action still
// running after the next sign-in fails unsent instead of speaking as that user). The session's repositories
// are built on it; only what serves every user (the session controller's own calls) uses the process's
// client directly.
inline const state::Provider<supabase::SupabaseClient*> sessionClientProvider{
    "sessionClient", [](state::Ref& ref) { return &ref.watch(supabaseClientProvider)->sessionBound(); }};

}  // namespace zelmo
