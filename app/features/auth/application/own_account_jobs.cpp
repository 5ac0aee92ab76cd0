/*
 * Two jobs that write the signed-in user's own account through the auth repository. Each awaits
 * its single write through step(), so a job cancelled or stopped at sign-out leaves run() there
 * with OwnerGone. The profile save then passes the returned profile on to the session controller.
 */
#include "features/auth/application/own_account_jobs.h"

#include "features/auth/application/session_controller.h"
#include "features/auth/data/auth_repository.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

ProfileSave::ProfileSave(state::ProviderContainer& container, ActionReporter reporter, QString profileId, QString fullName)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Saving your profile")), m_profileId(std::move(profileId)),
      m_fullName(std::move(fullName)) {}

QCoro::Task<> ProfileSave::run() {
    const std::shared_ptr<AuthRepository> repository = container().read(authRepositoryProvider);
    const Profile updated = co_await step(repository->updateOwnProfile(m_fullName, m_profileId));
    // Reached only when the write went through and the job was not stopped. applyProfile() does
    // nothing unless the session is active.
    container().notifier(sessionControllerProvider).applyProfile(updated);
}

PasswordChange::PasswordChange(state::ProviderContainer& container, ActionReporter reporter, QString newPassword)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Changing your password")), m_newPassword(std::move(newPassword)) {}

QCoro::Task<> PasswordChange::run() {
    const std::shared_ptr<AuthRepository> repository = container().read(authRepositoryProvider);
    co_await step(repository->changePassword(m_newPassword));
}

}  // namespace zelmo
