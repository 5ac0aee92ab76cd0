#pragma once

#include <QWidget>

namespace zelmo::routing {

class RouteState;

// A frame that a ShellRoute keeps on screen while navigation moves between its child routes.
class RouteShell : public QWidget {
public:
    using QWidget::QWidget;

    // Shows `page` (the child route's page, or a nested shell) in place of the previous one; the
    // shell reparents it. The router view retires the previous page itself, after this call, so an
    // implementation only has to place the new one.
    virtual void setPage(QWidget* page, const RouteState& state) = 0;
};

}  // namespace zelmo::routing
