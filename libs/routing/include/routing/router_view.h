#pragma once

#include "routing/route_shell.h"
#include "routing/router.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace zelmo::routing {

// Shows the router's current location: a freshly built page for every navigation, inside the shells
// that enclose its route. A shell that encloses both the previous and the new page stays on screen
// and is handed the new page; the error page is shown without shells. The router must outlive the view.
class RouterView : public QWidget {
    Q_OBJECT

public:
    explicit RouterView(Router& router, QWidget* parent = nullptr);

    // The current location's page (inside its shells, if any).
    QWidget* page() const { return m_page; }
    // The shells around it, outermost first.
    std::vector<RouteShell*> shells() const;

private:
    struct Frame {
        const ShellRoute* route;
        QPointer<RouteShell> widget;
    };

    void render();
    QWidget* buildPage(const RouteMatch& match) const;

    Router& m_router;
    QVBoxLayout* m_layout;
    std::vector<Frame> m_frames;
    QPointer<QWidget> m_page;
};

}  // namespace zelmo::routing
