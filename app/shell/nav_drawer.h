#pragma once

#include "shared/widgets/shell/clock_animation.h"

#include "state/provider_container.h"

#include <QPointer>
#include <QWidget>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class AppSidebar;

// The narrow layout's navigation: the sidebar in a 260-pixel panel that slides in from the left over
// a dimmed window. A sidebar is made for every opening and goes when the drawer has closed, so its
// search and folded sections do not outlive it. Choosing an entry, tapping the dimmed part or Escape
// closes it.
class NavDrawer : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 260;

    NavDrawer(state::ProviderContainer& container, routing::Router& router, QWidget* parent);

    void openDrawer();
    void closeDrawer();
    bool isOpen() const { return m_open; }
    AppSidebar* sidebar() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place(qreal progress);
    void finishClosing();

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    QWidget* m_panel;
    QPointer<AppSidebar> m_sidebar;
    bool m_open = false;
    ClockAnimation m_slide;
};

}  // namespace zelmo
