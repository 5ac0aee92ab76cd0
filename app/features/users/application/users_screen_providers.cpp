/*
 * Holds the users page's search text and role choice and lists the users that match both.
 * Initially neither narrows the list: no role means all roles, and list() skips a blank search.
 */
#include "features/users/application/users_screen_providers.h"

#include "features/auth/application/signed_in_user.h"
#include "features/users/application/user_repository_provider.h"

namespace zelmo {

const state::NotifierProvider<ValueNotifier<QString>> usersSearchProvider{"usersSearch", ValueNotifier<QString>::starting(QString())};

const state::NotifierProvider<ValueNotifier<std::optional<AppRole>>> usersRoleFilterProvider{
    "usersRoleFilter", ValueNotifier<std::optional<AppRole>>::starting(std::nullopt)};

const state::FutureProvider<std::vector<Profile>> filteredUsersProvider{
    "filteredUsers", [](state::Ref& ref) -> QCoro::Task<std::vector<Profile>> {
        ref.watch(signedInUserProvider);
        const std::shared_ptr<UserRepository> users = ref.watch(userRepositoryProvider);
        // All watches come before the wait, so a change made during a listing is noticed too.
        const QString search = ref.watch(usersSearchProvider);
        const std::optional<AppRole> role = ref.watch(usersRoleFilterProvider);
        QCoro::Task<std::vector<Profile>> listing = users->list(role, search);
        co_return co_await std::move(listing);
    }};

}  // namespace zelmo
