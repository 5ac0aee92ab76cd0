/*
 * Session jobs that change user accounts. Each constructor hands SessionJobOf a description of the
 * work and keeps the input; run() reads the repository from the container, passes its write
 * through step(), rereads the user lists and gives a result. A write that throws leaves run()
 * before the rereading, except for the credential step of UserSave, which is caught. PasswordReset
 * rereads nothing.
 */
#include "features/users/application/user_account_jobs.h"

#include "core/utils/async/owner_gone.h"
#include "features/users/application/user_repository_provider.h"
#include "features/users/application/users_provider.h"
#include "features/users/application/users_screen_providers.h"

#include "state/provider_container.h"

#include <exception>
#include <memory>

namespace zelmo {
namespace {

QString firstWord(const QString& name) { return name.section(u' ', 0, 0); }

// Both are needed: the two providers each make their own listing and neither watches the other, so
// invalidating one would leave the other with old rows.
void rereadUsers(state::ProviderContainer& container) {
    container.invalidate(usersProvider);
    container.invalidate(filteredUsersProvider);
}

}  // namespace

const QString UserSave::kCredentialMissing = QStringLiteral(
    "Account created, but the softphone credential could not be provisioned. Use Provision on the Users table to retry.");

// The description may still look at `account.userId`, because the base is initialised before
// m_account takes the account over.
UserSave::UserSave(state::ProviderContainer& container, ActionReporter reporter, Account account)
    : SessionJobOf(container, std::move(reporter), account.userId ? QStringLiteral("Saving the user") : QStringLiteral("Creating the user")),
      m_account(std::move(account)) {}

QCoro::Task<bool> UserSave::run() {
    // Held for the whole run: the provider makes a new repository on a database revision, and
    // creating and provisioning should both go through a living one.
    const std::shared_ptr<UserRepository> users = container().read(userRepositoryProvider);
    const Account& a = m_account;
    // Editing uses neither the password nor `provisionNow`, and its result is true whenever the
    // write succeeds.
    if (a.userId) {
        co_await step(users->update(a.email, a.extension, a.fullName, a.isActive, a.role, *a.userId));
        rereadUsers(container());
        co_return true;
    }
    const QString id = co_await step(users->create(a.email, a.extension, a.fullName, a.isActive, a.password, a.role));
    // Starts as true so that a new account for which no credential was asked counts as a full
    // success.
    bool provisioned = true;
    if (a.provisionNow) {
        try {
            co_await step(users->provisionCredential(id));
        } catch (const OwnerGone&) {
            // Passed on, as it does not mean that provisioning was refused; marking it as such
            // would let the job carry on.
            throw;
        } catch (const std::exception&) {
            // The account is not taken back. The error's own text is dropped in favour of
            // kCredentialMissing, which names the way to retry.
            provisioned = false;
        }
    }
    // Done even without the credential, since the new account must show up in the lists either
    // way.
    rereadUsers(container());
    if (!provisioned) {
        reporter().reportRefusalIfPageGone(kCredentialMissing, what());
    }
    co_return provisioned;
}

// Keeps the whole profile, not just the id: the closing text needs the name as well.
CredentialProvision::CredentialProvision(state::ProviderContainer& container, ActionReporter reporter, Profile user)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Provisioning a softphone credential")), m_user(std::move(user)) {}

QCoro::Task<QString> CredentialProvision::run() {
    const std::shared_ptr<UserRepository> users = container().read(userRepositoryProvider);
    const SipCredential credential = co_await step(users->provisionCredential(m_user.id()));
    rereadUsers(container());
    // For SIP user "ada1" and the name "Ada Lovelace": "Credential provisioned (ada1). Ada can now
    // register."
    co_return QStringLiteral("Credential provisioned (") + credential.sipUsername + QStringLiteral("). ") + firstWord(m_user.fullName()) +
        QStringLiteral(" can now register.");
}

CredentialRevoke::CredentialRevoke(state::ProviderContainer& container, ActionReporter reporter, QString userId)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Revoking a softphone credential")), m_userId(std::move(userId)) {}

QCoro::Task<QString> CredentialRevoke::run() {
    const std::shared_ptr<UserRepository> users = container().read(userRepositoryProvider);
    co_await step(users->revokeCredential(m_userId));
    rereadUsers(container());
    co_return QStringLiteral("Credential revoked.");
}

AccountActivation::AccountActivation(state::ProviderContainer& container, ActionReporter reporter, QString userId, bool active)
    : SessionJobOf(container, std::move(reporter),
                   active ? QStringLiteral("Reactivating an account") : QStringLiteral("Deactivating an account")),
      m_userId(std::move(userId)), m_active(active) {}

QCoro::Task<QString> AccountActivation::run() {
    const std::shared_ptr<UserRepository> users = container().read(userRepositoryProvider);
    // State first, id second, the reverse of this job's own constructor.
    co_await step(users->setActive(m_active, m_userId));
    rereadUsers(container());
    co_return m_active ? QStringLiteral("Account reactivated.") : QStringLiteral("Account deactivated.");
}

UserDelete::UserDelete(state::ProviderContainer& container, ActionReporter reporter, QString userId)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Deleting a user")), m_userId(std::move(userId)) {}

QCoro::Task<QString> UserDelete::run() {
    const std::shared_ptr<UserRepository> users = container().read(userRepositoryProvider);
    // The lists are reread only after this has succeeded, so a refused deletion leaves them as
    // they were.
    co_await step(users->deleteUser(m_userId));
    rereadUsers(container());
    co_return QStringLiteral("User deleted.");
}

PasswordReset::PasswordReset(state::ProviderContainer& container, ActionReporter reporter, QString userId, QString password)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Resetting a password")), m_userId(std::move(userId)),
      m_password(std::move(password)) {}

QCoro::Task<> PasswordReset::run() {
    const std::shared_ptr<UserRepository> users = container().read(userRepositoryProvider);
    // Password first, id second: both are QStrings, so swapping them would still compile.
    co_await step(users->resetPassword(m_password, m_userId));
}

}  // namespace zelmo
