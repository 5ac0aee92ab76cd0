/*
 * Loads the active profiles for admins and super admins, and answers everyone else with an empty
 * list without a request. The provider picks one of two coroutines, and watches the session client
 * only on the branch that reads from it.
 */
#include "features/attendance/application/monitored_users_provider.h"

#include "core/data/paged_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/as_app_failure.h"
#include "features/auth/application/signed_in_user.h"
#include "shared/providers/session_client_provider.h"

#include "supabase/order_direction.h"

namespace zelmo {
namespace {

// The captured pointer lives in the lambda object and not in the coroutine's frame, so
// asAppFailure has to keep the lambda until the read ends; the client must last as long.
QCoro::Task<std::vector<Profile>> loadActiveProfiles(supabase::SupabaseClient* client) {
    return asAppFailure([client]() -> QCoro::Task<std::vector<Profile>> {
        supabase::QueryBuilder query = client->from(QStringLiteral("profiles"))
                                           .select(QString::fromLatin1(Profile::kSelectColumns))
                                           .eq(QStringLiteral("is_active"), true)
                                           .order(QStringLiteral("full_name"), supabase::ascending);
        QCoro::Task<Json> read = PagedReader::readAll(std::move(query), QStringLiteral("id"));
        const Json rows = co_await std::move(read);
        std::vector<Profile> profiles;
        profiles.reserve(rows.size());
        for (const Json& row : rows) {
            profiles.push_back(Profile::fromMap(row));
        }
        co_return profiles;
    });
}

// An empty list as a task, because the provider's lambda returns a task and is not a coroutine
// itself.
QCoro::Task<std::vector<Profile>> noProfiles() { co_return {}; }

}  // namespace

const state::FutureProvider<std::vector<Profile>> monitoredUsersProvider{
    "monitoredUsers", [](state::Ref& ref) -> QCoro::Task<std::vector<Profile>> {
        const std::optional<SignedInUser> signedIn = ref.watch(signedInUserProvider);
        if (!signedIn || (signedIn->role != AppRole::admin && signedIn->role != AppRole::superAdmin)) {
            return noProfiles();
        }
        return loadActiveProfiles(ref.watch(sessionClientProvider));
    }};

}  // namespace zelmo
