#pragma once

#include "core/router/nav_section.h"
#include "features/auth/domain/app_role.h"

#include <vector>

namespace zelmo {

// What the navigation shows a role, in order. Fixed per role; entries the role may not open are
// hidden by the shell, not here.
const std::vector<NavSection>& navSectionsFor(AppRole role);

// Every entry of navSectionsFor(role), flattened.
std::vector<NavItem> navItemsFor(AppRole role);

}  // namespace zelmo
