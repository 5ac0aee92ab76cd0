#pragma once

#include "routing/route_shell.h"
#include "state/provider_container.h"

#include <QPointer>

#include <vector>

class QHBoxLayout;
class QVBoxLayout;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class AppSidebar;
class MobileNav;
class NavDrawer;
class SoftphoneOverlay;
class ToastLane;
class TopBar;

// The frame around every signed-in page. By window width: below 600 a compact top bar and the bottom
// navigation; from 600 the sidebar in a drawer opened from the top bar's menu button; from 900 the
// sidebar inline at the left. On a phone-width window an arrival at "/" moves on to the calling page.
// From 600 the page keeps clear of a lane for toasts at the bottom, so that a toast never lies over a
// control of the page. The softphone's corner floats over the page's own corner only: every scroll
// area of the page that passes under it can scroll its end up clear of it.
class AppShell : public routing::RouteShell {
    Q_OBJECT
public:
    enum class Layout { phone, narrow, wide };

    AppShell(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    void setPage(QWidget* page, const routing::RouteState& state) override;

    Layout currentLayout() const { return m_layout; }
    static Layout layoutFor(int windowWidth);

    AppSidebar* inlineSidebar() const;
    NavDrawer* drawer() const;
    TopBar* topBar() const;
    MobileNav* mobileNav() const;
    bool isBottomNavigationShown() const;
    SoftphoneOverlay* softphoneOverlay() const { return m_softphone; }
    ToastLane* toastLane() const { return m_toastLane; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyWidth(int windowWidth);
    void buildFrame();
    void refresh();
    void landOnCallingPage();
    void keepPageClear();
    QRect cornerInPageArea() const;
    void scheduleClearance();
    void clearScrollAreas();

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    Layout m_layout = Layout::wide;
    bool m_built = false;
    // Set once the phone layout has moved on from the current arrival at "/".
    bool m_landed = false;
    bool m_clearancePending = false;

    QWidget* m_frame;
    SoftphoneOverlay* m_softphone;
    QHBoxLayout* m_row;
    QVBoxLayout* m_column;
    QWidget* m_pageArea;
    QVBoxLayout* m_pageLayout;
    ToastLane* m_toastLane;
    QPointer<AppSidebar> m_sidebar;
    QPointer<NavDrawer> m_drawer;
    QPointer<TopBar> m_topBar;
    QPointer<MobileNav> m_mobileNav;
    std::vector<state::ProviderSubscription> m_subscriptions;
};

}  // namespace zelmo
