#include "features/permissions/data/permissions_repository.h"

#include "core/errors/as_app_failure.h"

#include <optional>

namespace zelmo {
namespace {

const QString kTable = QStringLiteral("feature_permissions");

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
        if (const auto role = AppRole::find(textOf(row, "role")); enabled && role) {
            roles.insert(*role);
        }
    }
    co_return overrides;
}

QCoro::Task<> PermissionsRepository::setEnabled(bool enabled, AppRole role, QString routePath) {
    return asAppFailure([this, enabled, role, routePath = std::move(routePath)]() -> QCoro::Task<> {
        const std::optional<QString> userId = m_client.auth().currentUserId();
        const Json updatedBy = userId ? Json(userId->toStdString()) : Json(nullptr);
        auto rowFor = [&](AppRole rowRole, bool rowEnabled) {
            return Json{{"role", rowRole.wire().toStdString()},
                        {"route_path", routePath.toStdString()},
                        {"enabled", rowEnabled},
                        {"updated_by", updatedBy}};
        };
        const Json stored =
            co_await m_client.from(kTable).select(QStringLiteral("role")).eq(QStringLiteral("route_path"), routePath).execute();
        Json rows = Json::array();
        if (stored.empty()) {
            for (const AppRole rowRole : {AppRole::superAdmin, AppRole::admin, AppRole::agent, AppRole::member}) {
                rows.push_back(rowFor(rowRole, rowRole == role ? enabled : canAccess(routePath, rowRole, std::nullopt)));
            }
        } else {
            rows.push_back(rowFor(role, enabled));
        }
        supabase::UpsertOptions options;
        options.onConflict = QStringList{QStringLiteral("role"), QStringLiteral("route_path")};
        co_await m_client.from(kTable).upsert(rows, options).execute();
    });
}

}  // namespace zelmo
