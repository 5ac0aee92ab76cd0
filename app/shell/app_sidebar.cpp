/*
 * Keeps a navigation panel in step with the profile, the route overrides, the collapse setting,
 * two badge counts and the router's address. A change to one of these, or to the search text, runs
 * refresh(), which reads the state into members and then replaces only what no longer fits.
 * Header, footer and list each remember what they were built from: the collapsed flag or a joined
 * text key. Selection, badges, folding and presence are changed in place on the existing widgets.
 * Clicks and Return go through choose() to the router, whose locationChanged leads back to
 * refresh(). Replaced widgets are deleted later, because a rebuild can start inside one of their
 * own click handlers.
 */
#include "shell/app_sidebar.h"

#include "core/theme/theme_colors.h"
#include "features/auth/application/session_controller.h"
#include "features/permissions/application/permission_providers.h"
#include "features/permissions/domain/navigation.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_logo.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shell/navigation_badges.h"
#include "shell/sidebar_collapsed_notifier.h"
#include "shell/sidebar_section_header.h"
#include "shell/sidebar_tile.h"
#include "shell/user_footer.h"

#include "routing/router.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// The sidebar is drawn on the dark chrome in both themes.
QString sidebarStyle() {
    const auto ink = [](int alpha) { return ThemeColors::css(AppColors::onColor(alpha)); };
    // Placeholders that begin with another placeholder's name are replaced before it: with %ink
    // first, "%ink150" would become the ink colour followed by a stray "150". The same holds for
    // %chromeLine and %chrome.
    return QStringLiteral(R"(
QFrame#appSidebar { background: %chrome; border: none; border-right: 1px solid %chromeLine; }
QFrame#appSidebar QLabel { color: %ink; background: transparent; }
QLabel#sidebarTitle { font-weight: 700; font-size: 11pt; }
QLabel#footerName { font-weight: 700; }
QLabel#footerRole { color: %ink150; font-size: 9pt; }
QLabel#noMatch { color: %ink115; padding: 8px 12px; }
QFrame#sectionDivider, QFrame#footerDivider { background: %ink22; border: none;
  min-height: 1px; max-height: 1px; }
QFrame#searchField { background: %ink14; border: 1px solid %ink24; border-radius: 8px;
  min-height: 36px; max-height: 36px; }
QFrame#searchField QLineEdit, QFrame#searchField QLineEdit:focus { background: transparent; color: %ink; border: none;
  padding: 0; selection-background-color: %accent; }
QToolButton#clearSearch { min-width: 24px; min-height: 24px; max-width: 24px; max-height: 24px; padding: 0; border-radius: 12px; }
QToolButton#clearSearch:hover { background: %ink24; }
QToolButton#collapseButton { min-width: 28px; min-height: 28px; max-width: 28px; max-height: 28px; padding: 0;
  border-radius: 6px; background: transparent; }
QToolButton#collapseButton:hover { background: %ink20; }
)")
        .replace(QStringLiteral("%chromeLine"), ThemeColors::of(ColorRole::ChromeLine).name())
        .replace(QStringLiteral("%chrome"), ThemeColors::of(ColorRole::Chrome).name())
        .replace(QStringLiteral("%accent"), AppColors::brand().name())
        .replace(QStringLiteral("%ink150"), ink(150))
        .replace(QStringLiteral("%ink115"), ink(115))
        .replace(QStringLiteral("%ink14"), ink(14))
        .replace(QStringLiteral("%ink20"), ink(20))
        .replace(QStringLiteral("%ink22"), ink(22))
        .replace(QStringLiteral("%ink24"), ink(24))
        .replace(QStringLiteral("%ink"), AppColors::onColor().name());
}

// Colour and one-pixel height come from the style sheet by object name, so a new name needs its
// own rule in sidebarStyle().
QFrame* divider(const char* name, QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    return line;
}

}  // namespace

// The clock is dereferenced and kept as a reference, so the provider must hold one that outlives
// the sidebar. m_width is built from m_clock, which must therefore stay declared before it. The
// search field and its clear button start without a parent and get one when they are added to the
// field's row.
AppSidebar::AppSidebar(state::ProviderContainer& container, routing::Router& router, bool inDrawer, QWidget* parent)
    : QFrame(parent), m_container(container), m_router(router), m_inDrawer(inDrawer),
      m_clock(*container.read(uiClockProvider)), m_searchRow(new QWidget(this)), m_search(new QLineEdit),
      m_clearButton(new QToolButton),
      m_scroll(new QuietScrollArea(new QWidget, Qt::Vertical, this)), m_divider(divider("footerDivider", this)),
      m_layout(new QVBoxLayout(this)),
      m_width(m_clock, std::chrono::milliseconds(180), QEasingCurve::OutCubic,
              [this](qreal width) { setFixedWidth(qRound(width)); }) {
    setObjectName(QStringLiteral("appSidebar"));
    setStyleSheet(sidebarStyle());
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // In the drawer the panel fills its host; inline, refresh() drives a fixed width through
    // m_width instead.
    if (inDrawer) {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }

    m_search->setPlaceholderText(QStringLiteral("Search screens"));
    m_search->setFrame(false);
    QPalette searchPalette = m_search->palette();
    searchPalette.setColor(QPalette::PlaceholderText, AppColors::onColor(110));
    m_search->setPalette(searchPalette);
    m_clearButton->setObjectName(QStringLiteral("clearSearch"));
    m_clearButton->setToolTip(QStringLiteral("Clear"));
    m_clearButton->setIcon(MaterialIcons::icon(u"close", AppColors::onColor(190)));
    m_clearButton->setIconSize(QSize(14, 14));
    m_clearButton->setCursor(Qt::PointingHandCursor);
    m_clearButton->hide();
    // Clearing fires textChanged, which hides this button again and brings back the full list.
    connect(m_clearButton, &QToolButton::clicked, m_search, &QLineEdit::clear);
    // Return opens the first screen found, as a click on it would.
    connect(m_search, &QLineEdit::returnPressed, this, [this] {
        // The list already matches the text, since textChanged rebuilt it at once. Text of blanks
        // alone gives an empty query, and Return then does nothing instead of opening the first
        // entry of the full list.
        if (const QList<SidebarTile*> found = tiles(); !query().isEmpty() && !found.isEmpty()) {
            choose(found.first()->item().path(), true);
        }
    });
    // The button goes by the raw text, the list by query(): typing only blanks shows the button
    // but leaves the list key, and so the list, unchanged.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_clearButton->setVisible(!text.isEmpty());
        refresh();
    });

    auto* searchLayout = new QVBoxLayout(m_searchRow);
    searchLayout->setContentsMargins(14, 2, 14, 10);
    auto* field = new QFrame(m_searchRow);
    field->setObjectName(QStringLiteral("searchField"));
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(10, 0, 4, 0);
    fieldRow->setSpacing(6);
    fieldRow->addWidget(new IconView(MaterialIcons::icon(u"search", AppColors::onColor()), AppColors::onColor(140), 16, field));
    fieldRow->addWidget(m_search, 1);
    fieldRow->addWidget(m_clearButton);
    searchLayout->addWidget(field);

    m_layout->addWidget(m_searchRow);
    // The scroll bar's handle is drawn in the palette's mid colour; on the dark panel it is a faint white.
    QPalette scrollPalette = m_scroll->palette();
    scrollPalette.setColor(QPalette::Mid, AppColors::onColor(46));
    m_scroll->setPalette(scrollPalette);
    m_layout->addWidget(m_scroll, 1);
    m_layout->addWidget(m_divider);

    // The listener ignores whatever values it is handed, as refresh() reads all providers afresh;
    // one lambda thus serves providers of different types.
    const auto changed = [this](const auto&...) { refresh(); };
    m_subscriptions.push_back(container.listen(currentProfileProvider, changed));
    m_subscriptions.push_back(container.listen(permissionOverridesProvider, changed));
    m_subscriptions.push_back(container.listen(sidebarCollapsedProvider, changed));
    m_subscriptions.push_back(container.listen(pendingBookingBadgeProvider, changed));
    m_subscriptions.push_back(container.listen(unreadSmsBadgeProvider, changed));
    connect(&router, &routing::Router::locationChanged, this, &AppSidebar::refresh);
    // The first pass builds header, footer and list, so the layout and the widgets it touches must
    // exist by now.
    refresh();
}

// The search row is hidden while collapsed, so text left in it must not filter the icons. The text
// itself stays in the field and applies again on expanding.
QString AppSidebar::query() const { return m_collapsed ? QString() : m_search->text().trimmed().toLower(); }

// Empty until the first list is built, for example before a sign-in. The tiles come in the order
// they were created, which is their order on screen; those of a replaced list are not among them.
QList<SidebarTile*> AppSidebar::tiles() const {
    return m_list ? m_list->findChildren<SidebarTile*>() : QList<SidebarTile*>();
}

int AppSidebar::targetWidth() const { return m_collapsed ? kCollapsedWidth : kExpandedWidth; }

// Keeps the order of sections and entries. A section of three entries of which one passes
// canAccess() comes back with that one; if none passes, its title goes too.
std::vector<NavSection> AppSidebar::visibleSections(AppRole role, const std::optional<RouteOverrides>& overrides) {
    std::vector<NavSection> visible;
    for (const NavSection& section : navSectionsFor(role)) {
        std::vector<NavItem> items;
        for (const NavItem& item : section.items()) {
            if (canAccess(item.path(), role, overrides)) {
                items.push_back(item);
            }
        }
        if (!items.empty()) {
            visible.emplace_back(section.title(), std::move(items));
        }
    }
    return visible;
}

bool AppSidebar::isSelected(const QString& itemPath, const QString& location) {
    if (itemPath == QLatin1String("/")) {
        return location == itemPath;
    }
    // The added slash makes the match end at a path segment: "/sms" is selected at "/sms/42" but
    // not at "/smsx".
    return location == itemPath || location.startsWith(itemPath + QLatin1Char('/'));
}

// Reads the state first, because query(), targetWidth() and listKey() work from the members set
// here. It can run as often as needed: with nothing changed it rebuilds nothing and only sets
// visibility, presence and tiles again.
void AppSidebar::refresh() {
    m_profile = m_container.read(currentProfileProvider);
    m_overrides = m_container.read(permissionOverridesProvider);
    m_collapsed = !m_inDrawer && m_container.read(sidebarCollapsedProvider);
    // A count that has no value at the moment is taken as 0.
    m_pendingBookings = m_container.read(pendingBookingBadgeProvider).valueOrNull().value_or(0);
    m_unreadMessages = m_container.read(unreadSmsBadgeProvider).valueOrNull().value_or(0);

    // The casts give the braced list a single element type, which the loop needs.
    for (QWidget* part : {static_cast<QWidget*>(m_scroll), static_cast<QWidget*>(m_divider)}) {
        part->setVisible(m_profile.has_value());
    }
    m_searchRow->setVisible(m_profile && !m_collapsed);
    // The first pass sets the width without moving. Later a changed flag starts from the present
    // width, so a toggle in mid-move, say at 150 px on the way from 272 to 68, turns back from
    // 150. m_builtCollapsed must still hold the old value here.
    if (!m_inDrawer) {
        if (!m_builtCollapsed) {
            m_width.jump(targetWidth());
        } else if (*m_builtCollapsed != m_collapsed) {
            m_width.start(width(), targetWidth());
        }
    }
    // An empty optional differs from both true and false, so the first pass always builds the
    // header and m_header is set from here on.
    if (m_builtCollapsed != m_collapsed || !m_header) {
        buildHeader();
    }
    m_header->setVisible(m_profile.has_value());
    m_builtCollapsed = m_collapsed;
    // Presence changes many times a day: the footer shows it in place.
    const QString footerKey = m_profile ? QStringList{m_profile->fullName(), m_profile->avatarUrl().value_or(QString()),
                                                      UserFooter::roleLine(*m_profile), QString::number(m_collapsed)}
                                              .join(QChar(0x1F))
                                        : QString();
    // With a profile the key holds three separators even if its texts are empty, so it never
    // equals the empty key of a signed-out state. Signing in therefore always builds a footer, and
    // signing out removes it.
    if (footerKey != m_builtFooterKey) {
        m_builtFooterKey = footerKey;
        buildFooter();
    }
    // Beyond this point m_profile and m_footer are set, which setPresence() and listKey() rely on.
    // The old list stays behind, hidden, and is used again if the next profile yields the same
    // key.
    if (!m_profile) {
        return;
    }
    m_footer->setPresence(m_profile->presence());
    if (listKey() != m_builtListKey) {
        rebuildList();
    }
    updateTiles();
}

void AppSidebar::buildHeader() {
    if (m_header) {
        // Out of the tree at once, deleted later: its button may be the one being clicked.
        m_header->hide();
        m_header->setParent(nullptr);
        m_header->deleteLater();
    }
    m_header = new QWidget(this);
    auto* logo = new AppLogo(32, 8, m_header);
    QToolButton* toggle = nullptr;
    // The toggle stays null in the drawer; both layouts below check for that.
    if (!m_inDrawer) {
        toggle = new QToolButton(m_header);
        toggle->setObjectName(QStringLiteral("collapseButton"));
        toggle->setIcon(MaterialIcons::icon(m_collapsed ? QStringLiteral("chevron_right") : QStringLiteral("chevron_left"),
                                       AppColors::onColor(190)));
        toggle->setIconSize(QSize(18, 18));
        toggle->setToolTip(m_collapsed ? QStringLiteral("Expand") : QStringLiteral("Collapse"));
        toggle->setCursor(Qt::PointingHandCursor);
        // The click only changes the shared setting. The subscription then runs refresh(), which
        // swaps this header for one with the other chevron.
        connect(toggle, &QToolButton::clicked, this, [this] { m_container.notifier(sidebarCollapsedProvider).toggle(); });
    }
    // In the row, margins of 18 and 12, the 28 px button and one gap of 10 already use up the 68
    // px of the collapsed width, so logo and button are stacked here and the title is left out.
    if (m_collapsed) {
        auto* column = new QVBoxLayout(m_header);
        column->setContentsMargins(0, 16, 0, 10);
        column->setSpacing(10);
        column->addWidget(logo, 0, Qt::AlignHCenter);
        if (toggle) {
            column->addWidget(toggle, 0, Qt::AlignHCenter);
        }
    } else {
        auto* row = new QHBoxLayout(m_header);
        row->setContentsMargins(18, 16, 12, 14);
        row->setSpacing(10);
        row->addWidget(logo);
        auto* title = new PlainLabel(QStringLiteral("Zelmo Call Center"), m_header);
        title->setObjectName(QStringLiteral("sidebarTitle"));
        row->addWidget(title, 1);
        if (toggle) {
            row->addWidget(toggle);
        }
    }
    // The other rows are in the layout already, hence index 0 rather than an append.
    m_layout->insertWidget(0, m_header);
}

// Leaves m_footer null exactly when there is no profile. The new footer is appended and so lands
// below the divider; the old one is hidden first and takes no room until it is deleted.
void AppSidebar::buildFooter() {
    if (m_footer) {
        m_footer->hide();
        m_footer->deleteLater();
        m_footer = nullptr;
    }
    if (m_profile) {
        m_footer = new UserFooter(*m_profile, m_collapsed, this);
        m_layout->addWidget(m_footer);
    }
}

// Holds what decides which widgets the list has: mode, search, section titles and paths. What is
// updated in place, such as badges, selection and folding, stays out, or each change would rebuild
// the list. Needs m_profile to be set.
QString AppSidebar::listKey() const {
    QStringList parts{m_collapsed ? QStringLiteral("c") : QStringLiteral("e"), query()};
    for (const NavSection& section : visibleSections(m_profile->role(), m_overrides)) {
        parts << section.title().value_or(QString());
        for (const NavItem& item : section.items()) {
            parts << item.path();
        }
    }
    return parts.join(QChar(0x1F));
}

void AppSidebar::rebuildList() {
    m_builtListKey = listKey();
    // setWidget() below would delete the previous content at once, so it is taken out of the
    // scroll area first and its deletion put off.
    if (QWidget* old = m_scroll->takeWidget()) {
        old->hide();
        old->deleteLater();  // a tile of it may still be running its click
    }
    // Both maps point into the old list and must not outlive it. m_folded holds titles only and is
    // kept, so folded sections stay folded after a rebuild.
    m_sectionTiles.clear();
    m_sectionHeaders.clear();
    m_list = new QWidget;
    auto* list = new QVBoxLayout(m_list);
    list->setContentsMargins(m_collapsed ? QMargins(10, 2, 10, 12) : QMargins(12, 2, 12, 12));
    list->setSpacing(2);

    const std::vector<NavSection> sections = visibleSections(m_profile->role(), m_overrides);
    const QString search = query();
    // Matches are listed flat, without headers, and are not entered in m_sectionTiles, so an entry
    // of a folded section can still be found.
    if (!search.isEmpty()) {
        for (const NavSection& section : sections) {
            for (const NavItem& item : section.items()) {
                // Section title and path count as well: "sms" finds the entry at "/sms" whatever
                // its label, and a section's title finds all its entries.
                const QString haystack = item.label() + QLatin1Char(' ') + section.title().value_or(QString()) +
                                         QLatin1Char(' ') + item.path();
                if (haystack.toLower().contains(search)) {
                    addTile(list, item);
                }
            }
        }
        // m_list is already the new widget and addTile() makes tiles its children directly, so
        // this sees just the matches.
        if (tiles().isEmpty()) {
            auto* none = new PlainLabel(QStringLiteral("No screen matches \"%1\".").arg(m_search->text().trimmed()), m_list);
            none->setObjectName(QStringLiteral("noMatch"));
            none->setWordWrap(true);
            list->addWidget(none);
        }
    } else {
        for (const NavSection& section : sections) {
            const auto& title = section.title();
            // Icons alone have no room for a title, so a line marks where a titled section starts.
            // An untitled section gets neither line nor header and cannot be folded.
            if (title && m_collapsed) {
                list->addSpacing(6);
                list->addWidget(divider("sectionDivider", m_list));
                list->addSpacing(6);
            } else if (title) {
                list->addSpacing(8);
                auto* header = new SidebarSectionHeader(*title, m_folded.contains(*title), m_clock, m_list);
                // The header's text is the key into m_folded and both maps, so it must equal the
                // section's title, and titles must differ within a role.
                connect(header, &QAbstractButton::clicked, this, [this, header] { toggleFolded(header->text()); });
                m_sectionHeaders.insert(*title, header);
                list->addWidget(header);
            }
            for (const NavItem& item : section.items()) {
                SidebarTile* tile = addTile(list, item);
                if (title) {
                    m_sectionTiles[*title].append(tile);
                }
            }
        }
        applyFolding();
    }
    list->addStretch(1);
    m_scroll->setWidget(m_list);
}

SidebarTile* AppSidebar::addTile(QVBoxLayout* list, const NavItem& item) {
    // Fixed when the tile is made; this holds because a changed query changes the list key and
    // replaces the tiles.
    const bool fromSearch = !query().isEmpty();
    auto* tile = new SidebarTile(item, m_collapsed, m_clock, m_list);
    tile->setSelected(isSelected(item.path(), m_router.currentLocation().path()), false);
    connect(tile, &QAbstractButton::clicked, this, [this, path = item.path(), fromSearch] { choose(path, fromSearch); });
    list->addWidget(tile);
    return tile;
}

// Runs after each refresh with a profile, on fresh and kept tiles alike. Badges belong to the
// exact entry paths, and the other tiles are set to 0.
void AppSidebar::updateTiles() {
    const QString location = m_router.currentLocation().path();
    for (SidebarTile* tile : tiles()) {
        const QString& path = tile->item().path();
        tile->setSelected(isSelected(path, location));
        if (path == QLatin1String("/booking")) {
            tile->setBadgeCount(m_pendingBookings, QStringLiteral("%1 bookings pending or returned").arg(m_pendingBookings));
        } else if (path == QLatin1String("/sms")) {
            tile->setBadgeCount(m_unreadMessages, QStringLiteral("%1 unread messages").arg(m_unreadMessages));
        } else {
            tile->setBadgeCount(0);
        }
    }
}

void AppSidebar::toggleFolded(const QString& title) {
    // remove() tells whether the title was there, so one call both tests and unfolds: the first
    // click finds nothing and inserts, the second removes.
    if (!m_folded.remove(title)) {
        m_folded.insert(title);
    }
    if (SidebarSectionHeader* header = m_sectionHeaders.value(title)) {
        header->setFolded(m_folded.contains(title));
    }
    applyFolding();
}

// Collapsed, all entries show, since there is no header to unfold a section with. During a search
// the map is empty and nothing changes.
void AppSidebar::applyFolding() {
    for (auto it = m_sectionTiles.cbegin(); it != m_sectionTiles.cend(); ++it) {
        const bool shown = m_collapsed || !m_folded.contains(it.key());
        for (SidebarTile* tile : it.value()) {
            tile->setVisible(shown);
        }
    }
}

void AppSidebar::choose(const QString& path, bool fromSearch) {
    emit itemChosen();
    if (fromSearch) {
        // Clearing rebuilds the list while a tile's click or the Return handler is still running.
        // The path may refer into that tile, which lives on until the event loop because
        // rebuildList() deletes it later.
        m_search->clear();
    }
    m_router.go(path);
}

}  // namespace zelmo
