#pragma once

#include "supabase/session.h"

#include <optional>

namespace zelmo::supabase {

enum class AuthChangeEvent {
    InitialSession,
    SignedIn,
    SignedOut,
    TokenRefreshed,
    UserUpdated,
    PasswordRecovery,
    UserDeleted,
    MfaChallengeVerified,
};

// One auth event and the session after it (none when signed out).
struct AuthState {
    AuthChangeEvent event;
    std::optional<Session> session;
};

}  // namespace zelmo::supabase
