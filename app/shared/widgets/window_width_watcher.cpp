/*
 * Reports the width of a widget's window to a callback, through event filters on the widget and
 * the window. The events that matter lead to follow(), which looks up the current window, measures
 * it and calls back only when the width differs from the last one. The side column's width is a
 * dynamic property of the window, so all watchers there share it and hear of a change as a
 * property event.
 */
#include "shared/widgets/window_width_watcher.h"

#include <QDynamicPropertyChangeEvent>
#include <QEvent>
#include <QWidget>

namespace zelmo {
namespace {

constexpr const char* kSideColumn = "zelmoSideColumn";

}  // namespace

WindowWidthWatcher::WindowWidthWatcher(QWidget* widget, std::function<void(int)> onWidth, Span span)
    : QObject(widget), m_widget(widget), m_onWidth(std::move(onWidth)), m_span(span) {
    widget->installEventFilter(this);
    // Runs onWidth before the constructor returns, as m_lastWidth starts at -1; whatever the
    // callback uses must exist by then.
    follow();
}

// A window of 1200 pixels with a side column of 360 measures 840, or 1200 for Span::wholeWindow.
int WindowWidthWatcher::windowWidth() const {
    const QWidget* window = m_widget->window();
    return window->width() - (m_span == Span::besideSideColumn ? sideColumnOf(window) : 0);
}

void WindowWidthWatcher::setSideColumn(QWidget* window, int width) {
    if (sideColumnOf(window) != width) {
        window->setProperty(kSideColumn, width);
    }
}

// A window without the property reads as 0, the same as no column.
int WindowWidthWatcher::sideColumnOf(const QWidget* window) { return window->property(kSideColumn).toInt(); }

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
    const int width = windowWidth();
    if (width != m_lastWidth) {
        // Stored before the callback, so that events the callback sets off at the same width do
        // not call it again.
        m_lastWidth = width;
        m_onWidth(width);
    }
}

bool WindowWidthWatcher::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const bool fromWidget = watched == m_widget &&
                            (type == QEvent::ParentChange || type == QEvent::Show || type == QEvent::Resize);
    const bool fromWindow =
        watched == m_window &&
        (type == QEvent::Resize ||
         (type == QEvent::DynamicPropertyChange &&
          static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == kSideColumn));
    if (fromWidget || fromWindow) {
        follow();
    }
    return false;
}

}  // namespace zelmo
