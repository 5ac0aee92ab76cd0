#pragma once

#include "features/auth/application/signed_in_user.h"

#include "state/provider_container.h"
#include "state/provider_subscription.h"

#include <functional>
#include <optional>

namespace zelmo {

// A page's view of who is signed in: `show` gets the user (none while signed out) at once and on each
// change. When the user is not the one shown before, `forget` runs first, so that nothing the page
// drew for the previous user stays, not even through a failed read.
class SignedInUserWatch {
public:
    SignedInUserWatch() = delete;

    using Show = std::function<void(const std::optional<SignedInUser>&)>;

    // The page follows the user while the returned subscription lives.
    [[nodiscard]] static state::ProviderSubscription listen(state::ProviderContainer& container, std::function<void()> forget,
                                                            Show show);
};

}  // namespace zelmo
