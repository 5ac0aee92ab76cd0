#pragma once

#include "features/auth/application/session_job.h"
#include "features/auth/domain/app_role.h"

#include <QString>

namespace zelmo {

// Allows or refuses one role on one screen, then reads the stored access again, so that the page, the
// sidebar and the route guard follow at once.
class PermissionChange final : public SessionJobOf<void> {
public:
    PermissionChange(state::ProviderContainer& container, ActionReporter reporter, QString routePath, AppRole role, bool enabled);

private:
    QCoro::Task<> run() override;

    QString m_routePath;
    AppRole m_role;
    bool m_enabled;
};

}  // namespace zelmo
