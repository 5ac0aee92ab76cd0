/*
 * Lists the users with no role or search given, again whenever a watched provider changes.
 */
#include "features/users/application/users_provider.h"

#include "features/auth/application/signed_in_user.h"
#include "features/users/application/user_repository_provider.h"

namespace zelmo {

const state::FutureProvider<std::vector<Profile>> usersProvider{
    "users", [](state::Ref& ref) {
        ref.watch(signedInUserProvider);
        const std::shared_ptr<UserRepository> repository = ref.watch(userRepositoryProvider);
        // The repository comes as a parameter, not a capture, so the coroutine's frame holds it
        // throughout the wait.
        return [](std::shared_ptr<UserRepository> users) -> QCoro::Task<std::vector<Profile>> {
            QCoro::Task<std::vector<Profile>> listing = users->list();
            co_return co_await std::move(listing);
        }(repository);
    }};

}  // namespace zelmo
