#pragma once

#include "features/auth/domain/app_role.h"
#include "features/permissions/domain/route_access.h"
#include "shared/providers/session_client_provider.h"

#include "state/provider.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace zelmo {

// The stored per-route overrides of the built-in access table ("feature_permissions", one row per role
// and path). Failures leave as AppFailure.
class PermissionsRepository {
public:
    explicit PermissionsRepository(supabase::SupabaseClient& client) : m_client(client) {}

    // Every path with at least one row, mapped to the roles of its enabled rows (possibly none).
    QCoro::Task<RouteOverrides> load();
    // Allows or refuses `role` on `routePath`, as one change on the server (one audit entry). A path
    // without stored rows gets all four role rows there, the built-in access plus this change, since
    // an override replaces the built-in entry of its path whole.
    QCoro::Task<> setEnabled(bool enabled, AppRole role, QString routePath);

private:
    supabase::SupabaseClient& m_client;
};

inline const state::Provider<std::shared_ptr<PermissionsRepository>> permissionsRepositoryProvider{
    "permissionsRepository",
    [](state::Ref& ref) { return std::make_shared<PermissionsRepository>(*ref.watch(sessionClientProvider)); }};

}  // namespace zelmo
