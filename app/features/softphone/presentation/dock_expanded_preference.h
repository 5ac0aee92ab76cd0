#pragma once

#include "state/provider_container.h"

#include <optional>

namespace zelmo {

// Whether the signed-in user last left the softphone's dock expanded or folded into its pill, kept in
// the preferences store per user: the next sign-in opens it as they left it, and another user who
// signs in on the same computer finds their own choice.
class DockExpandedPreference {
public:
    DockExpandedPreference() = delete;

    // None while nobody is signed in, no store is set up, or the user never chose.
    static std::optional<bool> read(state::ProviderContainer& container);
    static void write(state::ProviderContainer& container, bool expanded);
};

}  // namespace zelmo
