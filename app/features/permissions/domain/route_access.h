#pragma once

#include "features/auth/domain/app_role.h"

#include <QString>

#include <map>
#include <optional>
#include <set>

namespace zelmo {

using RoleSet = std::set<AppRole>;
// Route path -> roles allowed there.
using RouteRoles = std::map<QString, RoleSet>;
// Stored per-path overrides. A path present here replaces its built-in entry completely, so an empty
// set closes the path to everyone.
using RouteOverrides = RouteRoles;

// The default roles of every screen.
const RouteRoles& builtInRouteRoles();

// Paths a super admin can never be locked out of (dashboard, users, permissions, profile), so that
// no stored override can leave nobody able to undo it.
bool isLockedForSuperAdmin(const QString& path);

// Whether `role` may open `path` (query and one trailing slash ignored). Overrides win over the
// built-in table; a path in neither is open, and the router shows its not-found page.
bool canAccess(const QString& path, AppRole role, const std::optional<RouteOverrides>& overrides);

}  // namespace zelmo
