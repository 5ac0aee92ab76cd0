/*
 * Passes each window event to the offer handler first and acts only on those it declines. An event
 * taken there reaches neither Qt nor the other handlers, so a Close taken by a plug-in is not
 * reported as closed.
 */
#include "host/host_widget.h"

#include <QEvent>
#include <QVBoxLayout>

namespace zelmo::host {

HostWidget::HostWidget(Handlers handlers) : m_handlers(std::move(handlers)), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    // Only the user resizes the window: what the content needs never makes it grow.
    m_layout->setSizeConstraint(QLayout::SetNoConstraint);
}

void HostWidget::setContent(QWidget* content) {
    m_content = content;
    m_layout->addWidget(content);
    content->setFocus();
}

bool HostWidget::event(QEvent* event) {
    if (m_handlers.offer(event)) {
        return true;
    }
    switch (event->type()) {
    case QEvent::ApplicationFontChange:
        m_handlers.fontsChanged();
        break;
    case QEvent::WindowActivate:
        // The QPointer turns null once the content is deleted, which can happen before the window
        // goes.
        if (m_content) {
            m_content->setFocus();
        }
        break;
    case QEvent::Close: {
        // Qt's own handling runs first because it settles whether the close is accepted; a refused
        // close must not report closed.
        const bool handled = QWidget::event(event);
        if (event->isAccepted()) {
            m_handlers.closed();
        }
        return handled;
    }
    default:
        break;
    }
    return QWidget::event(event);
}

}  // namespace zelmo::host
