#pragma once

#include "core/router/nav_item.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// A group of navigation entries with an optional upper-case heading.
class NavSection {
public:
    NavSection(std::optional<QString> title, std::vector<NavItem> items)
        : m_title(std::move(title)), m_items(std::move(items)) {}

    const std::optional<QString>& title() const { return m_title; }
    const std::vector<NavItem>& items() const { return m_items; }

private:
    std::optional<QString> m_title;
    std::vector<NavItem> m_items;
};

}  // namespace zelmo
