/*
 * Performs each account operation as one call of a database procedure. The methods only build the
 * statement and its parameters; `run` executes it, commits, and reads the first column of the
 * first row as JSON. It also turns the procedures' deliberate refusals into HTTP failures. Since
 * every call is a transaction of its own, a `check` and the write that follows it are not atomic,
 * and the write can still be refused.
 */
#include "users/user_admin_store.h"

#include "db/db_error.h"
#include "db/transaction.h"
#include "functions/function_failure.h"

namespace zelmo::gateway {
namespace {

// The HTTP status of a refusal the procedures raise; their hint is the machine code.
int refusalStatus(const DbError& error) {
    // The hint marks a deliberate refusal. A unique violation (23505) without one gives 0 and is
    // passed on as a database error, not shown to people as a 409.
    if (!error.hint() || error.hint()->isEmpty()) {
        return 0;
    }
    if (error.code() == QLatin1String("42501")) {
        return 403;
    }
    if (error.code() == QLatin1String("P0002")) {
        return 404;
    }
    if (error.code() == QLatin1String("23505") || error.code() == QLatin1String("55000")) {
        return 409;
    }
    return 0;
}

// Keeps "no value" apart from empty text, so an absent extension or credential is passed as null.
std::optional<QByteArray> bytes(const std::optional<QString>& value) {
    return value ? std::optional(value->toUtf8()) : std::nullopt;
}

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

}  // namespace

Json UserAdminStore::run(const QString& sql, const SqlParams& params) {
    try {
        Transaction tx(m_connection, m_caller, false);
        // Has to come before the statement, because the procedure writes its audit entry while it
        // runs.
        tx.describeClient(m_request.remoteAddress, m_request.header("user-agent"));
        const PgResult result = tx.exec(sql, params);
        // No row and an SQL null both become the text "null", which parses to a null Json.
        const QByteArray value = result.rows() > 0 && !result.isNull(0, 0) ? result.bytes(0, 0) : QByteArray("null");
        tx.commit();
        // Parsing does not throw: text that is not JSON gives a discarded value. The commit has
        // already happened by then, so an unreadable answer does not undo the work.
        return Json::parse(value.begin(), value.end(), nullptr, false);
    } catch (const DbError& error) {
        if (const int status = refusalStatus(error)) {
            throw FunctionFailure(status, error.hint()->toUtf8(), error.message());
        }
        // Anything that is not a refusal goes on unchanged for the caller to deal with.
        throw;
    }
}

bool UserAdminStore::callerIsSuperAdmin() {
    // `to_jsonb` is needed because PostgreSQL writes a plain boolean as "t", which is not JSON. A
    // null answer does not equal true and so counts as no.
    return run(QStringLiteral("select to_jsonb(internal.is_super_admin())"), {}) == Json(true);
}

QString UserAdminStore::create(const AccountDetails& account, const QString& password) {
    SqlParams params;
    // C++ leaves the order in which these `add` calls run open. Each returned placeholder stands
    // where its own value belongs, so the statement is right in any order.
    const QString sql = QStringLiteral("select internal.admin_create_user(%1, %2, %3, %4, %5, %6::boolean)")
                            .arg(params.add(account.fullName), params.add(account.email), params.add(password),
                                 params.add(account.role), params.add(bytes(account.extension)), params.add(flag(account.isActive)));
    // Relies on the procedure answering an object with a string "user_id"; any other type there
    // makes `get` throw.
    return QString::fromStdString(run(sql, params)["user_id"].get<std::string>());
}

void UserAdminStore::update(const QString& userId, const AccountDetails& account) {
    SqlParams params;
    const QString sql = QStringLiteral("select internal.admin_update_user(%1::uuid, %2, %3, %4, %5, %6::boolean)")
                            .arg(params.add(userId), params.add(account.fullName), params.add(account.email),
                                 params.add(account.role), params.add(bytes(account.extension)), params.add(flag(account.isActive)));
    run(sql, params);
}

void UserAdminStore::setActive(const QString& userId, bool active) {
    SqlParams params;
    // `params` is passed by reference, so the values added while the first argument is built are
    // in it by the time `run` starts.
    run(QStringLiteral("select internal.admin_set_active(%1::uuid, %2::boolean)").arg(params.add(userId), params.add(flag(active))),
        params);
}

void UserAdminStore::resetPassword(const QString& userId, const QString& password) {
    SqlParams params;
    run(QStringLiteral("select internal.admin_reset_password(%1::uuid, %2)").arg(params.add(userId), params.add(password)), params);
}

void UserAdminStore::remove(const QString& userId) {
    SqlParams params;
    run(QStringLiteral("select internal.admin_delete_user(%1::uuid)").arg(params.add(userId)), params);
}

Json UserAdminStore::sipTarget(const QString& userId) {
    SqlParams params;
    return run(QStringLiteral("select internal.sip_credential_target(%1::uuid)").arg(params.add(userId)), params);
}

// Used in three ways: id, name and audit action after provisioning; nulls with an action after
// revoking; and nulls throughout between deleting an old credential and creating its successor.
void UserAdminStore::recordCredential(const QString& userId, const std::optional<QString>& credentialId,
                                      const std::optional<QString>& sipUsername, const std::optional<QString>& auditAction) {
    SqlParams params;
    const QString sql = QStringLiteral("select internal.record_sip_credential(%1::uuid, %2, %3, %4)")
                            .arg(params.add(userId), params.add(bytes(credentialId)), params.add(bytes(sipUsername)),
                                 params.add(bytes(auditAction)));
    run(sql, params);
}

// `role` and `isActive` are null where the action has none: an update passes both, "set_active"
// only the flag, and a deletion neither.
std::optional<QString> UserAdminStore::check(const QString& action, const QString& userId,
                                             const std::optional<QString>& role, std::optional<bool> isActive) {
    SqlParams params;
    const QString sql = QStringLiteral("select internal.admin_check(%1, %2::uuid, %3, %4::boolean)")
                            .arg(params.add(action), params.add(userId), params.add(bytes(role)),
                                 params.add(isActive ? std::optional(flag(*isActive).toUtf8()) : std::nullopt));
    const Json found = run(sql, params);
    // An account without a credential gives no string here, and the caller then skips the
    // provider.
    return found.is_string() ? std::optional(QString::fromStdString(found.get<std::string>())) : std::nullopt;
}

}  // namespace zelmo::gateway
