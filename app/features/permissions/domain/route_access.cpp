/*
 * Answers whether a role may open a path from up to two tables, the stored overrides first and the
 * built-in one second. Both go through the same lookup, whose empty result means "no entry here"
 * and lets the search move on. A super admin on a locked path is answered before either table is
 * read. The built-in table and the locked list are built once, on first use, and shared after
 * that.
 */
#include "features/permissions/domain/route_access.h"

#include "core/router/route_path.h"

#include <algorithm>
#include <array>

namespace zelmo {
namespace {

// Whether `table` admits `role` on `path`, or nothing when the table has no entry for it.
std::optional<bool> allows(const RouteRoles& table, const QString& path, AppRole role) {
    const auto it = table.find(path);
    // An entry with an empty set gives false, not nothing. The difference matters: false ends the
    // search in canAccess, while nothing passes the question to the next table.
    return it == table.end() ? std::nullopt : std::optional(it->second.contains(role));
}

}  // namespace

const RouteRoles& builtInRouteRoles() {
    static const RouteRoles table = [] {
        const RoleSet superAdmin{AppRole::superAdmin};
        const RoleSet member{AppRole::member};
        const RoleSet staff{AppRole::superAdmin, AppRole::admin, AppRole::agent};
        const RoleSet managers{AppRole::superAdmin, AppRole::admin};
        const RoleSet all{AppRole::superAdmin, AppRole::admin, AppRole::agent, AppRole::member};
        // Keys match whole paths, so "/payroll" does not cover "/payroll/gate" and each has its
        // own entry. A screen left out of this table is open to every role unless an override
        // closes it.
        return RouteRoles{
            {QStringLiteral("/member/dashboard"), member},
            {QStringLiteral("/member/leads"), member},
            {QStringLiteral("/member/subscription"), member},
            {QStringLiteral("/member/bills"), member},
            {QStringLiteral("/member/payment-history"), member},
            {QStringLiteral("/admin/members"), superAdmin},
            {QStringLiteral("/admin/subscription-plans"), superAdmin},
            {QStringLiteral("/admin/subscriptions"), superAdmin},
            {QStringLiteral("/admin/billing"), superAdmin},
            {QStringLiteral("/admin/payment-submissions"), superAdmin},
            {QStringLiteral("/admin/payment-settings"), superAdmin},
            {QStringLiteral("/"), staff},
            {QStringLiteral("/profile"), all},
            {QStringLiteral("/my-payslips"), staff},
            {QStringLiteral("/permissions"), superAdmin},
            {QStringLiteral("/payroll"), superAdmin},
            {QStringLiteral("/payroll/gate"), superAdmin},
            {QStringLiteral("/payroll-security"), superAdmin},
            {QStringLiteral("/contacts"), staff},
            {QStringLiteral("/leads"), staff},
            {QStringLiteral("/booking"), staff},
            {QStringLiteral("/calling"), all},
            {QStringLiteral("/sms"), staff},
            {QStringLiteral("/call-history"), all},
            {QStringLiteral("/sms-history"), staff},
            {QStringLiteral("/recordings"), staff},
            {QStringLiteral("/voicemail"), staff},
            {QStringLiteral("/attendance"), staff},
            {QStringLiteral("/zelmo-clients"), managers},
            {QStringLiteral("/active-calls"), managers},
            {QStringLiteral("/reports"), managers},
            {QStringLiteral("/users"), superAdmin},
            {QStringLiteral("/booking-categories"), superAdmin},
            {QStringLiteral("/email-templates"), superAdmin},
            {QStringLiteral("/sms-templates"), superAdmin},
            {QStringLiteral("/phone-numbers"), superAdmin},
            {QStringLiteral("/routing"), superAdmin},
            {QStringLiteral("/telnyx-settings"), superAdmin},
            {QStringLiteral("/smtp-settings"), superAdmin},
            {QStringLiteral("/audit"), superAdmin},
        };
    }();
    return table;
}

bool isLockedForSuperAdmin(const QString& path) {
    static const std::array locked = {QLatin1String("/"), QLatin1String("/users"), QLatin1String("/permissions"),
                                      QLatin1String("/profile")};
    return std::find(locked.begin(), locked.end(), path) != locked.end();
}

bool canAccess(const QString& path, AppRole role, const std::optional<RouteOverrides>& overrides) {
    // The tables hold bare paths, so the path is reduced to that form before any comparison.
    const QString key = routePath(path);
    // This has to come before the overrides. With "/users" stored as {admin}, the lookup below
    // would answer false for a super admin.
    if (role == AppRole::superAdmin && isLockedForSuperAdmin(key)) {
        return true;
    }
    if (overrides) {
        // An override is final in both directions. With "/reports" stored as {agent}, an admin
        // gets false here, although the built-in entry admits admins.
        if (const auto allowed = allows(*overrides, key, role)) {
            return *allowed;
        }
    }
    return allows(builtInRouteRoles(), key, role).value_or(true);
}

}  // namespace zelmo
