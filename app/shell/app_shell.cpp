/*
 * Builds the frame around the routed page and fits it to the window. The width watcher drives
 * applyWidth, which swaps navigation parts when the layout changes. Provider and router changes
 * drive refresh, which shows or hides the bottom navigation and sends a phone from "/" to
 * "/calling". Geometry events caught by the filter drive keepPageClear and the queued
 * clearScrollAreas, which make room for the toast lane and the softphone's corner.
 */
#include "shell/app_shell.h"

#include "features/auth/application/session_controller.h"
#include "features/softphone/presentation/phone_controls/softphone_line.h"
#include "features/softphone/presentation/softphone_overlay.h"
#include "features/softphone/presentation/widgets/corner_switcher.h"
#include "shared/providers/mobile_navigation_provider.h"
#include "shared/widgets/breakpoints.h"
#include "shared/widgets/dialog_backdrop.h"
#include "shared/widgets/fit_to_window.h"
#include "shared/widgets/focus_ring.h"
#include "shared/widgets/scroll_clearance.h"
#include "shared/widgets/toast_lane.h"
#include "shared/widgets/wheel_to_page.h"
#include "shared/widgets/window_width_watcher.h"
#include "shell/app_sidebar.h"
#include "shell/mobile_nav.h"
#include "shell/nav_drawer.h"
#include "shell/top_bar.h"

#include "routing/router.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo {
namespace {

// Takes a part out of the frame now; deleted once the event loop is back, since it may be the
// sender of what is being handled.
template <class T>
void retire(QPointer<T>& part) {
    // Clearing the pointer at once lets buildFrame treat the place as free and build a new part
    // while the old one still waits for deletion.
    if (part) {
        part->hide();
        part->deleteLater();
        part = nullptr;
    }
}

}  // namespace

AppShell::AppShell(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : routing::RouteShell(parent), m_container(container), m_router(router), m_frame(new QWidget),
      m_row(new QHBoxLayout(m_frame)), m_column(new QVBoxLayout), m_pageArea(new QWidget(m_frame)),
      m_pageLayout(new QVBoxLayout(m_pageArea)), m_toastLane(new ToastLane(m_pageArea)) {
    setObjectName(QStringLiteral("appShell"));
    WheelToPage::install();
    FitToWindow::install();
    FocusRing::install();
    DialogBackdrop::install();
    // The whole frame, drawer and bottom navigation included, lies under the softphone's layers.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_softphone = new SoftphoneOverlay(container, m_frame, this);
    outer->addWidget(m_softphone);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    m_pageLayout->setSpacing(0);
    m_column->addWidget(m_pageArea, 1);
    m_row->addLayout(m_column, 1);

    // The values passed along are ignored: refresh reads the current state itself, so one handler
    // serves providers of different types.
    const auto changed = [this](const auto&...) { refresh(); };
    m_subscriptions.push_back(container.listen(currentProfileProvider, changed));
    m_subscriptions.push_back(container.listen(softphoneLineProvider, changed));
    m_subscriptions.push_back(container.listen(mobileNavigationHiddenProvider, changed));
    connect(&router, &routing::Router::locationChanged, this, &AppShell::refresh);
    // The watcher calls back within this constructor, and applyWidth then builds the frame and
    // asks for the softphone's corner. The layouts and m_softphone must therefore exist before
    // this line.
    new WindowWidthWatcher(this, [this](int width) { applyWidth(width); });
    m_pageArea->installEventFilter(this);
    m_softphone->corner()->installEventFilter(this);
    // Pages build their scroll areas when their data arrives, long after they were set.
    qApp->installEventFilter(this);
}

AppShell::Layout AppShell::layoutFor(int windowWidth) {
    if (Breakpoints::isPhone(windowWidth)) {
        return Layout::phone;
    }
    return Breakpoints::isWide(windowWidth) ? Layout::wide : Layout::narrow;
}

void AppShell::setPage(QWidget* page, const routing::RouteState&) {
    m_pageLayout->addWidget(page);
    // The new page gets its geometry only when the layout runs, so its scroll areas are looked at
    // later, not here.
    scheduleClearance();
}

void AppShell::applyWidth(int windowWidth) {
    const Layout layout = layoutFor(windowWidth);
    // m_built makes the first call build the frame whatever value m_layout starts with. After
    // that, a resize within the same layout changes nothing here.
    if (m_built && layout == m_layout) {
        return;
    }
    m_layout = layout;
    m_built = true;
    // The order matters: refresh sets the visibility of the bottom navigation built here, and
    // keepPageClear comes last, when the parts that share the room with the page are settled.
    buildFrame();
    refresh();
    keepPageClear();
}

void AppShell::buildFrame() {
    if (m_layout == Layout::wide) {
        if (!m_sidebar) {
            m_sidebar = new AppSidebar(m_container, m_router, false, m_frame);
            m_row->insertWidget(0, m_sidebar);
        }
    } else {
        retire(m_sidebar);
    }
    if (m_layout == Layout::narrow) {
        if (!m_drawer) {
            m_drawer = new NavDrawer(m_container, m_router, m_frame);
        }
    } else {
        retire(m_drawer);
    }
    // Unlike the other parts, the top bar is replaced on every layout change, because its menu
    // callback and phone flag are handed over at construction. The callback stays empty except in
    // the narrow layout, the one with a drawer.
    retire(m_topBar);
    std::function<void()> onMenu;
    if (m_layout == Layout::narrow) {
        onMenu = [this] {
            if (m_drawer) {
                m_drawer->openDrawer();
            }
        };
    }
    m_topBar = new TopBar(m_container, m_router, std::move(onMenu), m_layout == Layout::phone, m_frame);
    // The page area joined the column in the constructor, so index 0 puts the bar above it, while
    // the bottom navigation is appended below.
    m_column->insertWidget(0, m_topBar);
    if (m_layout == Layout::phone) {
        if (!m_mobileNav) {
            m_mobileNav = new MobileNav(m_container, m_router, m_frame);
            // refresh asks hasDestinations(), so it has to run again when the answer may have
            // changed.
            connect(m_mobileNav, &MobileNav::destinationsChanged, this, &AppShell::refresh);
            m_column->addWidget(m_mobileNav);
        }
    } else {
        retire(m_mobileNav);
    }
    if (m_drawer) {
        // The drawer lies over its siblings instead of beside them, and the top bar just created
        // would otherwise be stacked above it.
        m_drawer->raise();
    }
}

AppSidebar* AppShell::inlineSidebar() const { return m_sidebar; }
NavDrawer* AppShell::drawer() const { return m_drawer; }
TopBar* AppShell::topBar() const { return m_topBar; }
MobileNav* AppShell::mobileNav() const { return m_mobileNav; }

// isHidden() looks at the widget's own state, so the answer also holds while the window is not on
// screen.
bool AppShell::isBottomNavigationShown() const { return m_mobileNav && !m_mobileNav->isHidden(); }

void AppShell::refresh() {
    if (!m_built) {
        return;
    }
    const QString location = m_router.currentLocation().path();
    if (m_mobileNav) {
        const bool inCall = m_container.read(softphoneLineProvider).hasCall;
        // The provider's flag counts at "/sms" only; a value left set after leaving that page does
        // not hide the navigation elsewhere.
        const bool conversationOpen =
            location == QLatin1String("/sms") && m_container.read(mobileNavigationHiddenProvider);
        m_mobileNav->setVisible(m_mobileNav->hasDestinations() && !inCall && !conversationOpen);
    }
    if (location != QLatin1String("/")) {
        // m_landed allows one jump per arrival at "/", however often refresh runs there; any other
        // location arms it again.
        m_landed = false;
    } else if (m_layout == Layout::phone && !m_landed) {
        m_landed = true;
        // Queued because refresh may be running inside the router's own locationChanged signal;
        // the next navigation starts after that has finished.
        QMetaObject::invokeMethod(this, &AppShell::landOnCallingPage, Qt::QueuedConnection);
    }
}

void AppShell::landOnCallingPage() {
    // Navigation may have moved on before this frame ended; only an arrival still at "/" moves on.
    if (isVisible() && m_layout == Layout::phone && m_router.currentLocation().path() == QLatin1String("/")) {
        m_router.go(QStringLiteral("/calling"));
    }
}

// Reserves the lane's strip below the page and cuts it short at the corner. In a page area 1000 by
// 700 with a lane 40 high, the strip starts at y = 660; a corner whose left edge is at 640 ends it
// at 639. On a phone the inset is zero, so the lane is empty and hidden.
void AppShell::keepPageClear() {
    const QRect area = m_pageArea->rect();
    const QRect panel = cornerInPageArea();
    const QMargins inset = m_layout == Layout::phone ? QMargins() : QMargins(0, 0, 0, ToastLane::kHeight);
    // This also runs on every resize of the page area, so the margins are set only when they
    // differ, to spare a needless layout pass.
    if (m_pageLayout->contentsMargins() != inset) {
        m_pageLayout->setContentsMargins(inset);
    }
    // The lane runs along the bottom up to the corner.
    QRect lane(area.left(), area.bottom() - inset.bottom() + 1, area.width(), inset.bottom());
    if (panel.intersects(lane)) {
        lane.setRight(std::min(lane.right(), panel.left() - 1));
    }
    m_toastLane->setGeometry(lane);
    m_toastLane->setVisible(!lane.isEmpty());
    scheduleClearance();
}

// The empty rectangle returned on a phone, or for a hidden corner, intersects nothing, so callers
// need no case of their own for it.
QRect AppShell::cornerInPageArea() const {
    const QWidget* corner = m_softphone->corner();
    if (m_layout == Layout::phone || !corner->isVisibleTo(m_softphone) || corner->size().isEmpty()) {
        return {};
    }
    const int shadow = SoftphoneOverlay::kShadow;
    // The widget includes its shadow, which may lie over content; a corner of 300 by 400 with a
    // shadow of 10 would count as 280 by 380.
    return QRect(m_pageArea->mapFrom(m_softphone, corner->pos()), corner->size()).adjusted(shadow, shadow, -shadow, -shadow);
}

// Many events can arrive in one turn of the event loop; the flag merges them into a single pass,
// which runs once control is back there.
void AppShell::scheduleClearance() {
    if (m_clearancePending) {
        return;
    }
    m_clearancePending = true;
    QMetaObject::invokeMethod(this, &AppShell::clearScrollAreas, Qt::QueuedConnection);
}

void AppShell::clearScrollAreas() {
    // Reset before the work, so that a change the pass itself causes can queue another one.
    m_clearancePending = false;
    const QRect panel = cornerInPageArea();
    for (QAbstractScrollArea* scroller : m_pageArea->findChildren<QAbstractScrollArea*>()) {
        if (scroller->window() != window()) {
            continue;  // in a dialog of the page
        }
        const QWidget* viewport = scroller->viewport();
        // Brought into the page area's coordinates, the ones the corner's rectangle is in, so that
        // the two can be compared.
        const QRect shown(viewport->mapTo(m_pageArea, QPoint(0, 0)), viewport->size());
        // Every area the corner lies over, with content reaching under it, can lift its end above the
        // corner's top edge.
        const bool covered = scroller->isVisible() && shown.intersects(panel) &&
                             ScrollClearance::reaches(scroller, panel.top() - shown.top());
        // A viewport ending at y = 699 under a corner that starts at 500 gets 200 pixels of
        // clearance. Areas that are not covered get 0, which takes back what an earlier pass gave
        // them.
        ScrollClearance::set(scroller, covered ? shown.bottom() - panel.top() + 1 : 0);
    }
}

// Installed on qApp, this sees the events of the whole application, so the event type is sorted
// out before anything else. It only looks on: what it returns is the base class's answer.
bool AppShell::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
        if (watched == m_pageArea || watched == m_softphone->corner()) {
            // A move or resize of either one changes where they overlap, so the lane has to be
            // worked out again, not just the scroll areas.
            keepPageClear();
        } else if (auto* widget = qobject_cast<QAbstractScrollArea*>(watched); widget && m_pageArea->isAncestorOf(widget)) {
            // A scroll area of the page came, went or changed its size.
            scheduleClearance();
        }
        break;
    default:
        break;
    }
    return RouteShell::eventFilter(watched, event);
}

void AppShell::resizeEvent(QResizeEvent* event) {
    RouteShell::resizeEvent(event);
    if (m_drawer) {
        // No layout here manages the drawer, so its size has to be set by hand whenever the
        // shell's changes.
        m_drawer->setGeometry(rect());
    }
}

}  // namespace zelmo
