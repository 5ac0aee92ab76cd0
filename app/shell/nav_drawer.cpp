/*
 * The drawer is driven by one progress value: at 0 the panel lies just outside the left edge, at 1
 * it is fully in, and the same value sets how dark the rest is painted. Opening and closing only
 * set m_open and start the slide, which calls back to place the panel. Once a slide ends with
 * m_open false, the widget hides and the sidebar is dropped.
 */
#include "shell/nav_drawer.h"

#include "core/theme/theme_colors.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shell/app_sidebar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace zelmo {

NavDrawer::NavDrawer(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router), m_panel(new QWidget(this)),
      m_slide(*container.read(uiClockProvider), std::chrono::milliseconds(220), QEasingCurve::OutCubic,
              [this](qreal progress) { place(progress); }, [this] {
                  // The slide ends the same way in both directions, so m_open tells a finished
                  // closing from a finished opening.
                  if (!m_open) {
                      finishClosing();
                  }
              }) {
    setObjectName(QStringLiteral("navDrawer"));
    setFocusPolicy(Qt::StrongFocus);
    auto* layout = new QVBoxLayout(m_panel);
    layout->setContentsMargins(0, 0, 0, 0);
    m_slide.jump(0);
    hide();
}

AppSidebar* NavDrawer::sidebar() const { return m_sidebar; }

void NavDrawer::openDrawer() {
    if (m_open) {
        return;
    }
    m_open = true;
    if (!m_sidebar) {
        m_sidebar = new AppSidebar(m_container, m_router, true, m_panel);
        connect(m_sidebar, &AppSidebar::itemChosen, this, &NavDrawer::closeDrawer);
        m_panel->layout()->addWidget(m_sidebar);
    }
    setGeometry(parentWidget()->rect());
    show();
    raise();
    setFocus();
    // Starting from the current value lets a drawer reopened halfway through closing turn back
    // without a jump, with its sidebar still in place.
    m_slide.start(m_slide.value(), 1);
}

void NavDrawer::closeDrawer() {
    if (!m_open) {
        return;
    }
    m_open = false;
    m_slide.start(m_slide.value(), 0);
}

void NavDrawer::finishClosing() {
    hide();
    if (m_sidebar) {
        m_sidebar->hide();
        m_sidebar->deleteLater();  // its entry may still be running the click that closed the drawer
        m_sidebar = nullptr;
    }
}

void NavDrawer::place(qreal progress) {
    // With a width of 260, progress 0 puts the left edge at -260, 0.5 at -130 and 1 at 0.
    m_panel->setGeometry(qRound((progress - 1) * kWidth), 0, kWidth, height());
    update();
}

void NavDrawer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place(m_slide.value());
}

void NavDrawer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::withOpacity(ThemeColors::of(ColorRole::Scrim), 0.45 * m_slide.value()));
}

void NavDrawer::mousePressEvent(QMouseEvent* event) {
    if (!m_panel->geometry().contains(event->position().toPoint())) {
        closeDrawer();
    }
    event->accept();
}

void NavDrawer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        closeDrawer();
    }
    event->accept();
}

}  // namespace zelmo
