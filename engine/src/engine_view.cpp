/*
 * Shows one content widget and signals framePresented when that content has been painted. While
 * visible it relies on Qt's own paint cycle; while hidden, when no paint events come, it renders
 * into a throw-away image, so a host can wait for the first frame before showing the window.
 */
#include "engine/engine_view.h"

#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmo::engine {

EngineView::EngineView(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    setFocusPolicy(Qt::StrongFocus);
}

void EngineView::setContent(QWidget* content) {
    if (m_content) {
        delete m_content.data();
    }
    m_content = content;
    if (content) {
        m_layout->addWidget(content);
        setFocusProxy(content);
    }
    scheduleFrame();
}

void EngineView::scheduleFrame() {
    if (isVisible()) {
        update();
        return;
    }
    // Several requests before the timer fires share one frame.
    if (m_framePending) {
        return;
    }
    m_framePending = true;
    QTimer::singleShot(0, this, &EngineView::presentHiddenFrame);
}

void EngineView::presentHiddenFrame() {
    m_framePending = false;
    if (!m_content) {
        return;  // setContent schedules the frame again
    }
    // The view may have been shown since the timer was set.
    if (isVisible()) {
        update();
        return;
    }
    m_layout->activate();
    // An image without area cannot be painted on, so a 0x0 view renders into 1x1.
    QImage frame(size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    render(&frame);
    emit framePresented();
}

void EngineView::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
    if (m_content) {
        emit framePresented();
    }
}

}  // namespace zelmo::engine
