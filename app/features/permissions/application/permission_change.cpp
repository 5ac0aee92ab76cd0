/*
 * Runs one access change as a session job: it writes through the repository, then invalidates the
 * loaded overrides.
 */
#include "features/permissions/application/permission_change.h"

#include "features/permissions/application/permission_providers.h"
#include "features/permissions/data/permissions_repository.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

PermissionChange::PermissionChange(state::ProviderContainer& container, ActionReporter reporter, QString routePath, AppRole role,
                                   bool enabled)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Changing a screen's access")), m_routePath(std::move(routePath)),
      m_role(role), m_enabled(enabled) {}

QCoro::Task<> PermissionChange::run() {
    // Held as a shared pointer in the coroutine, so the repository outlives the suspended call
    // that uses it.
    const std::shared_ptr<PermissionsRepository> repository = container().read(permissionsRepositoryProvider);
    co_await step(repository->setEnabled(m_enabled, m_role, m_routePath));
    // An exception from the write skips this, leaving the loaded overrides untouched.
    container().invalidate(featurePermissionsProvider);
}

}  // namespace zelmo
