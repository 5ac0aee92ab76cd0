/*
 * Lays out the routing page: a header with a refresh button above a tab bar and a stack of three
 * pages. The tab bar drives the stack by index, so tabs, pages and tab icons share one order:
 * numbers, ring groups, holidays. Refreshing invalidates the providers in the container instead of
 * calling the tabs, and a palette change redraws the icons.
 */
#include "features/routing/presentation/routing_screen.h"

#include "features/routing/application/routing_providers.h"
#include "features/routing/presentation/widgets/holidays_tab.h"
#include "features/routing/presentation/widgets/numbers_tab.h"
#include "features/routing/presentation/widgets/ring_groups_tab.h"
#include "shared/widgets/app_tab_bar.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"

#include "state/provider_container.h"

#include <QEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zelmo {

// The refresh button is created with an empty icon, which applyIcons fills in once the tabs exist
// too.
RoutingScreen::RoutingScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent),
      m_refresh(PageHeader::actionButton({}, QStringLiteral("Refresh"), true)),
      m_tabs(new AppTabBar({QStringLiteral("Numbers"), QStringLiteral("Ring Groups"), QStringLiteral("Holidays")})),
      m_pages(new QStackedWidget),
      m_numbers(new NumbersTab(container)),
      m_ringGroups(new RingGroupsTab(container)),
      m_holidays(new HolidaysTab(container)) {
    // Invalidates the data of all three tabs, whichever one is showing. The lambda holds the
    // container by reference, so the container must outlive this screen.
    connect(m_refresh, &QPushButton::clicked, this, [&container] {
        container.invalidate(routableNumbersProvider);
        container.invalidate(ringGroupsProvider);
        container.invalidate(holidaysProvider);
    });
    auto* header = new PageHeader(QStringLiteral("Ring Groups & Routing"),
                                  QStringLiteral("What happens when someone calls one of your numbers"), {m_refresh});

    applyIcons();
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setExpanding(false);
    // The order here must match the tab titles above: the index from currentChanged goes straight
    // to the stack, so tab 1, Ring Groups, shows the second page added.
    m_pages->addWidget(m_numbers);
    m_pages->addWidget(m_ringGroups);
    m_pages->addWidget(m_holidays);
    connect(m_tabs, &QTabBar::currentChanged, m_pages, &QStackedWidget::setCurrentIndex);

    auto* tabbed = new QWidget;
    auto* tabColumn = new QVBoxLayout(tabbed);
    tabColumn->setContentsMargins(0, 0, 0, 0);
    tabColumn->setSpacing(0);
    tabColumn->addWidget(m_tabs);
    tabColumn->addWidget(m_pages, 1);
    tabbed->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);

    auto* body = new PageBody({header, tabbed}, false, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
}

// The icons are made with the colour of the moment, so they have to be built again when the
// palette changes.
void RoutingScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyIcons();
    }
}

void RoutingScreen::applyIcons() {
    const QColor colour = palette().color(QPalette::Text);
    m_refresh->setIcon(MaterialIcons::icon(u"refresh", colour));
    // The indexes 0 to 2 follow the titles given to the tab bar in the constructor; reordering the
    // tabs means reordering these as well.
    m_tabs->setTabIcon(0, MaterialIcons::icon(u"dialpad", colour));
    m_tabs->setTabIcon(1, MaterialIcons::icon(u"group", colour));
    m_tabs->setTabIcon(2, MaterialIcons::icon(u"event_busy", colour));
}

}  // namespace zelmo
