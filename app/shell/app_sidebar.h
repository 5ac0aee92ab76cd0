#pragma once

#include "core/router/nav_section.h"
#include "features/auth/domain/profile.h"
#include "features/permissions/domain/route_access.h"
#include "shared/widgets/shell/clock_animation.h"

#include "state/provider_container.h"

#include <QFrame>
#include <QList>
#include <QHash>
#include <QSet>

#include <optional>
#include <vector>

class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class SidebarSectionHeader;
class SidebarTile;
class UserFooter;

// The dark navigation panel: logo and title, a screen search, the role's sections with their entries
// and badges, and the signed-in user. Inline it can collapse to icons (the width moves over 180 ms);
// in the drawer it is always expanded and has no collapse button. Its search text and folded
// sections live only as long as it does.
class AppSidebar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kExpandedWidth = 272;
    static constexpr int kCollapsedWidth = 68;

    AppSidebar(state::ProviderContainer& container, routing::Router& router, bool inDrawer, QWidget* parent = nullptr);

    bool isCollapsed() const { return m_collapsed; }
    // The search as the list applies it: trimmed and in lower case, empty while collapsed.
    QString query() const;
    QLineEdit* searchField() const { return m_search; }
    QList<SidebarTile*> tiles() const;
    // The width the sidebar is moving to (or has).
    int targetWidth() const;

    // The role's sections, each keeping only the entries the role may open; empty sections dropped.
    static std::vector<NavSection> visibleSections(AppRole role, const std::optional<RouteOverrides>& overrides);
    // "/" only at "/" itself; any other entry also on the addresses below it.
    static bool isSelected(const QString& itemPath, const QString& location);

signals:
    // An entry was chosen; emitted before the navigation, so that the drawer can close first.
    void itemChosen();

private:
    void refresh();
    void buildHeader();
    void buildFooter();
    void rebuildList();
    void updateTiles();
    SidebarTile* addTile(QVBoxLayout* list, const NavItem& item);
    void applyFolding();
    void choose(const QString& path, bool fromSearch);
    void toggleFolded(const QString& title);
    QString listKey() const;

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    bool m_inDrawer;
    Clock& m_clock;

    std::optional<Profile> m_profile;
    std::optional<RouteOverrides> m_overrides;
    bool m_collapsed = false;
    int m_pendingBookings = 0;
    int m_unreadMessages = 0;
    QSet<QString> m_folded;
    QHash<QString, QList<SidebarTile*>> m_sectionTiles;
    QHash<QString, SidebarSectionHeader*> m_sectionHeaders;
    QString m_builtListKey;
    QString m_builtFooterKey;
    std::optional<bool> m_builtCollapsed;

    QWidget* m_header = nullptr;
    QWidget* m_searchRow;
    QLineEdit* m_search;
    QToolButton* m_clearButton;
    QScrollArea* m_scroll;
    QWidget* m_list = nullptr;
    QFrame* m_divider;
    UserFooter* m_footer = nullptr;
    QVBoxLayout* m_layout;
    ClockAnimation m_width;

    std::vector<state::ProviderSubscription> m_subscriptions;
};

}  // namespace zelmo
