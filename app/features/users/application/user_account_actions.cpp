/*
 * Runs a supervisor's change to one account and gives the text to show afterwards. Each public
 * method builds a task that does the write and yields its text, through provisioned() or saying(),
 * and passes it to reloadedAfter(), which adds the rereading of the users. The tasks own copies of
 * what they need and refer to the container alone by reference.
 */
#include "features/users/application/user_account_actions.h"

#include "core/utils/async/while_alive.h"
#include "features/users/application/user_repository_provider.h"
#include "features/users/application/users_provider.h"

#include <memory>

namespace zelmo {
namespace {

// "Ada Lovelace" gives "Ada"; a name without a space comes back whole.
QString firstWord(const QString& name) { return name.section(u' ', 0, 0); }

// `change`, then the users read again once it went through.
QCoro::Task<QString> reloadedAfter(state::ProviderContainer& container, QCoro::Task<QString> change, std::function<void()> reload) {
    // The container is captured by reference and must outlive the task. `reload` may be empty,
    // hence the check before the call.
    return followedBy(std::move(change), [&container, reload = std::move(reload)] {
        container.invalidate(usersProvider);
        if (reload) {
            reload();
        }
    });
}

// Takes the repository and the profile by value, so both live in the coroutine's frame across the
// wait.
QCoro::Task<QString> provisioned(std::shared_ptr<UserRepository> users, Profile user) {
    QCoro::Task<SipCredential> provisioning = users->provisionCredential(user.id());
    const SipCredential credential = co_await std::move(provisioning);
    co_return QStringLiteral("Credential provisioned (") + credential.sipUsername + QStringLiteral("). ") +
        firstWord(user.fullName()) + QStringLiteral(" can now register.");
}

// A write of `users` (held until it is over), then `done` for the supervisor.
QCoro::Task<QString> saying(std::shared_ptr<UserRepository> users, std::function<QCoro::Task<>(UserRepository&)> write, QString done) {
    // The provider may replace its repository while the write is running; the shared pointer in
    // this frame keeps the one being written through alive.
    QCoro::Task<> writing = write(*users);
    co_await std::move(writing);
    co_return done;
}

}  // namespace

QCoro::Task<QString> UserAccountActions::provision(state::ProviderContainer& container, Profile user, std::function<void()> reload) {
    // Does not go through saying(), because its text needs the SIP user name from the reply.
    return reloadedAfter(container, provisioned(container.read(userRepositoryProvider), std::move(user)), std::move(reload));
}

QCoro::Task<QString> UserAccountActions::revoke(state::ProviderContainer& container, QString userId, std::function<void()> reload) {
    QCoro::Task<QString> revoking =
        saying(container.read(userRepositoryProvider), [userId](UserRepository& users) { return users.revokeCredential(userId); },
               QStringLiteral("Credential revoked."));
    return reloadedAfter(container, std::move(revoking), std::move(reload));
}

QCoro::Task<QString> UserAccountActions::setActive(state::ProviderContainer& container, QString userId, bool active,
                                                   std::function<void()> reload) {
    // The text follows the state asked for, not a reply. It is chosen up front but given out only
    // once the write has succeeded.
    QCoro::Task<QString> changing =
        saying(container.read(userRepositoryProvider), [userId, active](UserRepository& users) { return users.setActive(active, userId); },
               active ? QStringLiteral("Account reactivated.") : QStringLiteral("Account deactivated."));
    return reloadedAfter(container, std::move(changing), std::move(reload));
}

QCoro::Task<QString> UserAccountActions::remove(state::ProviderContainer& container, QString userId, std::function<void()> reload) {
    QCoro::Task<QString> deleting =
        saying(container.read(userRepositoryProvider), [userId](UserRepository& users) { return users.deleteUser(userId); },
               QStringLiteral("User deleted."));
    return reloadedAfter(container, std::move(deleting), std::move(reload));
}

}  // namespace zelmo
