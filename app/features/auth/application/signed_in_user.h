#pragma once

#include "features/auth/application/session_controller.h"
#include "features/auth/domain/app_role.h"
#include "features/auth/domain/profile.h"

#include "state/provider.h"
#include "state/select.h"

#include <QString>

#include <optional>

namespace zelmo {

// Who is signed in and what they may do: the part of the own profile that decides what data is loaded
// for them. Presence and the last-seen time change by themselves many times a day while the user works;
// whatever loads data watches this instead of the whole profile, so such a change reloads nothing.
struct SignedInUser {
    QString id;
    AppRole role = AppRole::member;

    bool operator==(const SignedInUser&) const = default;
};

// Changes when another user signs in or the user's role changes; none while signed out. Everything built
// from it is dropped at once for another user (the profile is identified by the user's id).
inline const state::Provider<std::optional<SignedInUser>> signedInUserProvider =
    state::select(currentProfileProvider, [](const std::optional<Profile>& profile) -> std::optional<SignedInUser> {
        if (!profile) {
            return std::nullopt;
        }
        return SignedInUser{profile->id(), profile->role()};
    });

}  // namespace zelmo
