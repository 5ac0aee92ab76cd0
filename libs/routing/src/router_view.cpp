#include "routing/router_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace zelmo::routing {

namespace {

// The old page may still be running the handler that navigated away from it (a button's click,
// say), so it is hidden now and deleted once control is back in the event loop.
void retire(QWidget* widget) {
    if (widget) {
        widget->hide();
        widget->deleteLater();
    }
}

}  // namespace

RouterView::RouterView(Router& router, QWidget* parent)
    : QWidget(parent), m_router(router), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    connect(&m_router, &Router::locationChanged, this, &RouterView::render);
    render();
}

std::vector<RouteShell*> RouterView::shells() const {
    std::vector<RouteShell*> widgets;
    for (const Frame& frame : m_frames) {
        widgets.push_back(frame.widget);
    }
    return widgets;
}

void RouterView::render() {
    const RouteMatch& match = m_router.currentMatch();
    const RouteState& state = match.state;

    std::size_t kept = 0;
    while (kept < m_frames.size() && kept < match.shells.size() && m_frames[kept].route == match.shells[kept] &&
           m_frames[kept].widget) {
        ++kept;
    }
    QWidget* retired = kept < m_frames.size() ? m_frames[kept].widget.data() : m_page.data();
    m_frames.resize(kept, Frame{nullptr, nullptr});

    m_page = buildPage(match);
    for (std::size_t level = kept; level < match.shells.size(); ++level) {
        m_frames.push_back(Frame{match.shells[level], match.shells[level]->builder(state)});
    }
    // Wrap from the inside out, then hand the result to the innermost shell that stays.
    QWidget* content = m_page;
    for (std::size_t level = m_frames.size(); level > kept; --level) {
        m_frames[level - 1].widget->setPage(content, state);
        content = m_frames[level - 1].widget;
    }
    if (kept > 0) {
        m_frames[kept - 1].widget->setPage(content, state);
    } else {
        m_layout->addWidget(content);
    }
    retire(retired);
}

QWidget* RouterView::buildPage(const RouteMatch& match) const {
    QWidget* page = nullptr;
    if (match.route) {
        page = match.route->builder(match.state);
    } else if (m_router.options().errorBuilder) {
        page = m_router.options().errorBuilder(match.state, *match.state.error());
    } else {
        auto* label = new QLabel(match.state.error()->message);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        page = label;
    }
    return page ? page : new QWidget;
}

}  // namespace zelmo::routing
