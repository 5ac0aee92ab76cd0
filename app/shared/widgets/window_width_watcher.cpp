#include "shared/widgets/window_width_watcher.h"

#include <QEvent>
#include <QWidget>

namespace zelmo {

WindowWidthWatcher::WindowWidthWatcher(QWidget* widget, std::function<void(int)> onWidth)
    : QObject(widget), m_widget(widget), m_onWidth(std::move(onWidth)) {
    widget->installEventFilter(this);
    follow();
}

int WindowWidthWatcher::windowWidth() const { return m_widget->window()->width(); }

void WindowWidthWatcher::follow() {
    QWidget* window = m_widget->window();
    if (window != m_window) {
        if (m_window) {
            m_window->removeEventFilter(this);
        }
        m_window = window;
        if (window != m_widget) {
            window->installEventFilter(this);
        }
    }
    const int width = window->width();
    if (width != m_lastWidth) {
        m_lastWidth = width;
        m_onWidth(width);
    }
}

bool WindowWidthWatcher::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool fromWidget = watched == m_widget &&
                            (type == QEvent::ParentChange || type == QEvent::Show || type == QEvent::Resize);
    const bool fromWindow = watched == m_window && type == QEvent::Resize;
    if (fromWidget || fromWindow) {
        follow();
    }
    return false;
}

}  // namespace zelmo
