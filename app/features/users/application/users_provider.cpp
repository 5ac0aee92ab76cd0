#include "features/users/application/users_provider.h"

#include "core/data/paged_reader.h"
#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "features/auth/application/session_controller.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/supabase_client_provider.h"

namespace zelmo {
namespace {

QCoro::Task<std::vector<Profile>> loadUsers(supabase::SupabaseClient* client) {
    try {
        supabase::QueryBuilder query = client->from(QStringLiteral("profiles"))
                                           .select(QString::fromLatin1(Profile::kSelectColumns))
                                           .order(QStringLiteral("full_name"));
        QCoro::Task<Json> read = PagedReader::readAll(std::move(query), QStringLiteral("id"));
        const Json rows = co_await std::move(read);
        std::vector<Profile> users;
        users.reserve(rows.size());
        for (const Json& row : rows) {
            users.push_back(Profile::fromMap(row));
        }
        co_return users;
    } catch (...) {
        throw AppFailure::from(std::current_exception());
    }
}

}  // namespace

const state::FutureProvider<std::vector<Profile>> usersProvider{
    "users", [](state::Ref& ref) {
        ref.watch(currentProfileProvider);
        ref.watch(databaseRevisionProvider);
        return loadUsers(ref.watch(supabaseClientProvider));
    }};

}  // namespace zelmo
