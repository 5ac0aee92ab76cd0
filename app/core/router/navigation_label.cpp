/*
 * Finds the navigation label for a path by trying the path itself and then its ever shorter
 * parents. At each length the given role's entries come first, then those of all roles in a fixed
 * order.
 */
#include "core/router/navigation_label.h"

#include "core/router/navigation.h"

#include <array>

namespace zelmo {
namespace {

std::optional<QString> labelIn(const std::vector<NavItem>& items, const QString& path) {
    for (const NavItem& item : items) {
        if (item.path() == path) {
            return item.label();
        }
    }
    return std::nullopt;
}

std::optional<QString> exactLabel(const QString& path, std::optional<AppRole> role) {
    if (role) {
        if (auto label = labelIn(navItemsFor(*role), path)) {
            return label;
        }
    }
    // When roles word the same path differently, the earliest in this list wins.
    for (const AppRole other : std::array{AppRole::superAdmin, AppRole::admin, AppRole::agent, AppRole::member}) {
        if (auto label = labelIn(navItemsFor(other), path)) {
            return label;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> navigationLabel(const QString& path, std::optional<AppRole> role) {
    QString candidate = path;
    while (!candidate.isEmpty()) {
        if (auto label = exactLabel(candidate, role)) {
            return label;
        }
        // "/leads/42" is cut at position 6 to "/leads", then at 0 to an empty text, which ends the
        // loop. So "/" is matched only when it is the path asked for. Without any slash the index
        // is -1, which also empties the text.
        candidate.truncate(candidate.lastIndexOf(QLatin1Char('/')));
    }
    return std::nullopt;
}

}  // namespace zelmo
