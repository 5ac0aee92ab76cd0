/*
 * Two independent jobs, one per stage of a password reset: the first yields the repository's text,
 * the second sends code, address and password together. They share no state, so the address is
 * given to each. Both are session operations too, so a user becoming signed in meanwhile stops
 * them.
 */
#include "features/auth/application/password_reset_jobs.h"

#include "features/auth/data/auth_repository.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

PasswordResetCodeSend::PasswordResetCodeSend(state::ProviderContainer& container, ActionReporter reporter, QString email)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Sending a password reset code")), m_email(std::move(email)) {}

QCoro::Task<QString> PasswordResetCodeSend::run() {
    const std::shared_ptr<AuthRepository> repository = container().read(authRepositoryProvider);
    // drive() keeps this text as the job's value for result(); an exception from the step becomes
    // the job's error instead.
    co_return co_await step(repository->sendPasswordResetCode(m_email));
}

PasswordResetConfirm::PasswordResetConfirm(state::ProviderContainer& container, ActionReporter reporter, QString code, QString email,
                                           QString password)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Setting a new password")), m_code(std::move(code)),
      m_email(std::move(email)), m_password(std::move(password)) {}

QCoro::Task<> PasswordResetConfirm::run() {
    const std::shared_ptr<AuthRepository> repository = container().read(authRepositoryProvider);
    co_await step(repository->confirmPasswordReset(m_code, m_email, m_password));
}

}  // namespace zelmo
