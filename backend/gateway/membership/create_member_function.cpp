/*
 * Creates a member account through user administration's own body reader and store, once the
 * caller has proved to be a super admin.
 */
#include "membership/create_member_function.h"

#include "users/user_admin_body.h"
#include "users/user_admin_store.h"

namespace zelmo::gateway {

QCoro::Task<HttpReply> CreateMemberFunction::invoke(FunctionCall call) {
    UserAdminStore store(m_db, call.identity, call.request);
    if (!store.callerIsSuperAdmin()) {
        co_return error(403, "forbidden", QStringLiteral("Only super admins can create members."));
    }
    Json request = call.body.is_object() ? call.body : Json::object();
    // Set on a copy after the caller's fields, so a body asking for another role or an inactive
    // account still yields an active member.
    request["role"] = "member";
    request["is_active"] = true;
    request.erase("extension");
    const UserAdminBody body(request);
    const AccountDetails account = body.account();
    const QString id = store.create(account, body.password());
    co_return HttpReply::json(200, Json{{"user_id", id.toStdString()}});
}

}  // namespace zelmo::gateway
