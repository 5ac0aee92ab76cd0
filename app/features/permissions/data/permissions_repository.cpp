/*
 * Translates between stored permission rows and RouteOverrides: load() folds the rows into one
 * role set per path, and setEnabled() sends a single change to a server function, together with
 * the roles the built-in table admits.
 */
#include "features/permissions/data/permissions_repository.h"

#include "core/errors/as_app_failure.h"

#include <optional>

namespace zelmo {
namespace {

const QString kTable = QStringLiteral("feature_permissions");

// An absent, null or non-string cell gives nullopt, so the typed get() runs only on a string.
std::optional<QString> textOf(const Json& row, const char* key) {
    return row.contains(key) && row[key].is_string() ? std::optional<QString>(QString::fromStdString(row[key].get<std::string>()))
                                                     : std::nullopt;
}

}  // namespace

QCoro::Task<RouteOverrides> PermissionsRepository::load() {
    const Json rows = co_await asAppFailure(m_client.from(kTable).select(QStringLiteral("role, route_path, enabled")).execute());
    RouteOverrides overrides;
    for (const Json& row : rows) {
        const std::optional<QString> path = textOf(row, "route_path");
        if (!path) {
            continue;
        }
        RoleSet& roles = overrides[*path];  // every stored path is overridden, enabled rows or not
        const bool enabled = row.contains("enabled") && row["enabled"].is_boolean() && row["enabled"].get<bool>();
        // Rows "/leads" agent true and "/leads" member false give "/leads" with agent alone. If
        // only the false row exists, the set stays empty, which still differs from a path that is
        // missing from the map.
        if (const auto role = AppRole::find(textOf(row, "role")); enabled && role) {
            roles.insert(*role);
        }
    }
    co_return overrides;
}

QCoro::Task<> PermissionsRepository::setEnabled(bool enabled, AppRole role, QString routePath) {
    // Who the page is open to under the built-in table: the server keeps their access when this
    // change is the page's first override.
    Json rolesNow = Json::array();
    for (const AppRole builtIn : {AppRole::superAdmin, AppRole::admin, AppRole::agent, AppRole::member}) {
        // Passing nullopt for the overrides makes this ask the built-in table only, not the access
        // currently stored.
        if (canAccess(routePath, builtIn, std::nullopt)) {
            rolesNow.push_back(builtIn.wire().toStdString());
        }
    }
    Json arguments{{"p_route_path", routePath.toStdString()},
                   {"p_role", role.wire().toStdString()},
                   {"p_enabled", enabled},
                   {"p_roles_now", std::move(rolesNow)}};
    // The lambda owns the arguments and is mutable so that it can move them into the call. It also
    // captures this, so the repository must live until the task ends.
    return asAppFailure([this, arguments = std::move(arguments)]() mutable -> QCoro::Task<> {
        co_await m_client.rpc(QStringLiteral("set_route_permission"), std::move(arguments)).execute();
    });
}

}  // namespace zelmo
