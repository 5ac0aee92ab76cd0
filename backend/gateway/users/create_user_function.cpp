/*
 * Carries out account changes for a super admin, reading fields through `UserAdminBody` and
 * writing through `UserAdminStore`. Creating an account and resetting a password finish in their
 * own branches, as they touch no credential. The other three actions share one path: read the
 * fields, check, delete the credential at the provider, then write. Reading comes first so that a
 * malformed body is refused before anything outside the database has changed.
 */
#include "users/create_user_function.h"

#include "functions/function_failure.h"
#include "users/user_admin_body.h"
#include "users/user_admin_store.h"

namespace zelmo::gateway {
namespace {

HttpReply done() {
    return HttpReply::json(200, Json{{"success", true}});
}

}  // namespace

QCoro::Task<HttpReply> CreateUserFunction::invoke(FunctionCall call) {
    UserAdminStore store(m_db, call.identity, call.request);
    if (!store.callerIsSuperAdmin()) {
        co_return error(403, "forbidden", QStringLiteral("Only super admins can manage users."));
    }
    const UserAdminBody body(call.body);
    const QString action = body.action();
    if (action == QLatin1String("create")) {
        const AccountDetails account = body.account();
        const QString id = store.create(account, body.password());
        co_return HttpReply::json(200, Json{{"user_id", id.toStdString()}});
    }
    if (action == QLatin1String("reset_password")) {
        const QString userId = body.userId();
        store.resetPassword(userId, body.password());
        co_return done();
    }
    if (action != QLatin1String("update") && action != QLatin1String("set_active") && action != QLatin1String("delete")) {
        throw FunctionFailure::badInput("bad_request", QStringLiteral("That request is not supported."));
    }
    const QString userId = body.userId();
    std::optional<AccountDetails> account;
    std::optional<bool> active;
    if (action == QLatin1String("update")) {
        account = body.account();
        active = account->isActive;
    } else if (action == QLatin1String("set_active")) {
        active = body.isActive();
    }
    // An account losing its access loses its softphone credential at the provider before anything
    // is written; a reactivated one gets a new credential only when provisioned afresh.
    if (action == QLatin1String("delete") || active == false) {
        // Runs the procedure's refusals, such as an unknown user, ahead of the provider call,
        // because a deleted credential cannot be brought back by rolling back a transaction.
        const std::optional<QString> credential =
            store.check(action, userId, account ? std::optional(account->role) : std::nullopt, active);
        if (credential) {
            QCoro::Task<> removing = m_credentials.remove(*credential);
            // Throws when the provider does not confirm the deletion, so the write below is then
            // never reached.
            co_await std::move(removing);
        }
    }
    // `account` is set for "update" alone and `active` is always set for "set_active", which is
    // what allows the dereferences here.
    if (action == QLatin1String("update")) {
        store.update(userId, *account);
    } else if (action == QLatin1String("set_active")) {
        store.setActive(userId, *active);
    } else {
        store.remove(userId);
    }
    co_return done();
}

}  // namespace zelmo::gateway
