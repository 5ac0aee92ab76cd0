#include "core/notifications/toast_host.h"

#include "base/clock.h"
#include "core/notifications/toast_bar.h"
#include "shared/widgets/breakpoints.h"

#include <QEvent>
#include <QWidget>

namespace zelmo {

ToastHost::ToastHost(QWidget* window, Clock* clock)
    : QObject(window), m_window(window), m_clock(clock ? *clock : Clock::system()) {
    window->installEventFilter(this);
}

ToastHost::~ToastHost() = default;

ToastHost* ToastHost::of(const QWidget* context) {
    for (const QWidget* widget = context; widget; widget = widget->parentWidget()) {
        if (auto* host = widget->findChild<ToastHost*>(QString(), Qt::FindDirectChildrenOnly)) {
            return host;
        }
    }
    return nullptr;
}

void ToastHost::show(ToastKind kind, const QString& message, const ToastAction& action) {
    dismiss();
    m_current = new ToastBar(kind, message, action.label, m_window);
    // The press closes the toast, then runs the action (which may put up another). The bar is deleted
    // later: the press is still under way inside it.
    connect(m_current, &ToastBar::actionTriggered, this, [this, bar = m_current, run = action.run] {
        if (m_current == bar) {
            m_hideTimer.reset();
            bar->hide();
            bar->deleteLater();
            m_current = nullptr;
        }
        if (run) {
            run();
        }
    });
    place();
    m_current->show();
    m_current->raise();
    m_hideTimer = m_clock.singleShot(kDuration, [this] { dismiss(); });
}

void ToastHost::dismiss() {
    m_hideTimer.reset();
    // Deleted now, not later: a replaced toast must be gone before its successor appears.
    delete m_current.data();
}

void ToastHost::place() {
    if (!m_current) {
        return;
    }
    const int windowWidth = m_window->width();
    const int width = windowWidth > Breakpoints::kToastBar ? kBarWidth : qMax(0, windowWidth - 2 * kMargin);
    const int height = m_current->heightForWidth(width);
    const int x = windowWidth > Breakpoints::kToastBar ? (windowWidth - width) / 2 : kMargin;
    m_current->setGeometry(x, m_window->height() - kMargin - height, width, height);
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::Resize) {
        place();
    }
    return false;
}

}  // namespace zelmo
