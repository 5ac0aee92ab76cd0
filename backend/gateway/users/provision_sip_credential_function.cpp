/*
 * Gives an account a softphone credential or takes it away, keeping the provider and the profile
 * in step. Both actions look up the account's target and delete the credential it already holds.
 * Revoking then only records the cleared state, while provisioning creates a new credential and
 * records it.
 */
#include "users/provision_sip_credential_function.h"

#include "functions/function_failure.h"
#include "users/user_admin_body.h"
#include "users/user_admin_store.h"

namespace zelmo::gateway {
namespace {

// A null in the target reads as "none", the same as any other value that is not a string.
std::optional<QString> textOf(const Json& value) {
    return value.is_string() ? std::optional(QString::fromStdString(value.get<std::string>())) : std::nullopt;
}

}  // namespace

QCoro::Task<HttpReply> ProvisionSipCredentialFunction::invoke(FunctionCall call) {
    UserAdminStore store(m_db, call.identity, call.request);
    if (!store.callerIsSuperAdmin()) {
        co_return error(403, "forbidden", QStringLiteral("Only super admins can manage users."));
    }
    const UserAdminBody body(call.body);
    const QString action = body.action();
    if (action != QLatin1String("provision") && action != QLatin1String("revoke")) {
        throw FunctionFailure::badInput("bad_request", QStringLiteral("That request is not supported."));
    }
    const QString userId = body.userId();
    const Json target = store.sipTarget(userId);
    // `target` is const, and indexing a const Json needs the key to exist, so the procedure has to
    // return each key read here even when its value is null.
    const std::optional<QString> connection = textOf(target["connection_id"]);
    // Tested before the old credential is deleted, so a provision without a connection leaves the
    // account's softphone working. Revoking needs no connection.
    if (action == QLatin1String("provision") && !connection) {
        co_return error(409, "no_connection", QStringLiteral("Set the Credential Connection ID in Telnyx Settings first."));
    }
    if (const std::optional<QString> old = textOf(target["credential_id"])) {
        QCoro::Task<> removing = m_credentials.remove(*old);
        co_await std::move(removing);
        // Needed in case `create` fails below. Revoking clears the profile in its own recording
        // just after, and this in-between step passes no audit action.
        if (action == QLatin1String("provision")) {
            store.recordCredential(userId, std::nullopt, std::nullopt, std::nullopt);
        }
    }
    if (action == QLatin1String("revoke")) {
        // Also reached when the account held no credential, so revoking twice succeeds both times.
        store.recordCredential(userId, std::nullopt, std::nullopt, QStringLiteral("revoke_sip_credential"));
        co_return HttpReply::json(200, Json{{"success", true}});
    }
    const QString name = textOf(target["email"]).value_or(userId);
    QCoro::Task<SipCredentials::Credential> creating = m_credentials.create(*connection, name);
    const SipCredentials::Credential made = co_await std::move(creating);
    store.recordCredential(userId, made.id, made.sipUsername, QStringLiteral("provision_sip_credential"));
    co_return HttpReply::json(200, Json{{"telnyx_credential_id", made.id.toStdString()},
                                        {"sip_username", made.sipUsername.toStdString()}});
}

}  // namespace zelmo::gateway
