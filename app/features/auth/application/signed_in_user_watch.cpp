/*
 * Turns changes of the signed-in user into page calls: A to B or to signed out runs `forget` then
 * `show`, while a role change of A runs only `show`.
 */
#include "features/auth/application/signed_in_user_watch.h"

#include <memory>

namespace zelmo {

state::ProviderSubscription SignedInUserWatch::listen(state::ProviderContainer& container, std::function<void()> forget,
                                                      Show show) {
    // Shared because the callback is a const lambda that must still update the id between calls.
    auto shownId = std::make_shared<std::optional<QString>>();
    return container.listen(
        signedInUserProvider,
        [shownId, forget = std::move(forget), show = std::move(show)](const std::optional<SignedInUser>& user) {
            if (*shownId && (!user || user->id != **shownId)) {
                forget();
            }
            *shownId = user ? std::optional(user->id) : std::nullopt;
            show(user);
        },
        true);
}

}  // namespace zelmo
