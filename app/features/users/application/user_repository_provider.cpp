/*
 * Builds the UserRepository on the session's client; the database revision is watched only to
 * force a new one, its value is ignored.
 */
#include "features/users/application/user_repository_provider.h"

#include "shared/providers/database_revision_provider.h"
#include "shared/providers/session_client_provider.h"

namespace zelmo {

const state::Provider<std::shared_ptr<UserRepository>> userRepositoryProvider{
    "userRepository", [](state::Ref& ref) {
        ref.watch(databaseRevisionProvider);
        return std::make_shared<UserRepository>(*ref.watch(sessionClientProvider));
    }};

}  // namespace zelmo
