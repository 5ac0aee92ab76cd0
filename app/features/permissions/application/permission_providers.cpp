#include "features/permissions/application/permission_providers.h"

#include "core/data/table_changes.h"
#include "features/permissions/data/permissions_repository.h"
#include "shared/providers/session_client_provider.h"

#include <memory>

namespace zelmo {
namespace {

// Counts the changes of the stored overrides; the first count comes once the feed is live, so
// changes made before it joined are read too.
void countChanges(state::Ref& ref, state::StreamSink<int> sink) {
    auto changes = std::make_shared<TableChanges>(*ref.watch(sessionClientProvider), QStringLiteral("feature_permissions"),
                                                  std::nullopt, [sink, count = 0]() mutable {
                                                      if (sink.isActive()) {
                                                          sink.add(++count);
                                                      }
                                                  });
    ref.onDispose([changes] { changes->cancel(); });
}

QCoro::Task<RouteOverrides> loadOverrides(state::Ref& ref) {
    const std::shared_ptr<PermissionsRepository> repository = ref.watch(permissionsRepositoryProvider);
    ref.watch(permissionChangesProvider);
    co_return co_await repository->load();
}

}  // namespace

const state::StreamProvider<int> permissionChangesProvider{"permissionChanges", countChanges};
const state::FutureProvider<RouteOverrides> featurePermissionsProvider{"featurePermissions", loadOverrides};

}  // namespace zelmo
