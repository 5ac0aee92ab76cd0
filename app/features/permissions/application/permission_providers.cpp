#include "features/permissions/application/permission_providers.h"

#include "features/auth/application/session_controller.h"
#include "features/permissions/data/permissions_repository.h"

#include <memory>

namespace zelmo {
namespace {

QCoro::Task<RouteOverrides> loadOverrides(state::Ref& ref) {
    const std::shared_ptr<PermissionsRepository> repository = ref.watch(permissionsRepositoryProvider);
    std::weak_ptr<state::Ref> self = ref.weak_from_this();
    ref.listen(sessionControllerProvider, [self](const std::optional<SessionState>& previous, const SessionState& next) {
        const bool adopted = next.isActive() && (!previous || !previous->isActive());
        if (const auto current = self.lock(); adopted && current && current->isMounted()) {
            current->invalidateSelf();
        }
    });
    co_return co_await repository->load();
}

}  // namespace

const state::FutureProvider<RouteOverrides> featurePermissionsProvider{"featurePermissions", loadOverrides};

}  // namespace zelmo
