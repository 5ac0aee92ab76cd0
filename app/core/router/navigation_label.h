#pragma once

#include "features/auth/domain/app_role.h"

#include <QString>

#include <optional>

namespace zelmo {

// The label under which the navigation lists `path`: the signed-in role's own wording first ("My Leads"
// for agents), then any role's, then the label of the entry the path belongs to ("/payroll/gate" is
// listed as "Payroll"). None for a path the navigation does not know.
std::optional<QString> navigationLabel(const QString& path, std::optional<AppRole> role);

}  // namespace zelmo
