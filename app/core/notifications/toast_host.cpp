#include "core/notifications/toast_host.h"

#include "base/clock.h"
#include "core/notifications/toast_bar.h"
#include "shared/widgets/breakpoints.h"
#include "shared/widgets/toast_lane.h"

#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QWidget>

namespace zelmo {
namespace {

// The dialog of `window` (or of a dialog of it) that `context` lies in, while it is shown.
QDialog* dialogOf(const QWidget* context, const QWidget* window) {
    auto* dialog = context ? qobject_cast<QDialog*>(context->window()) : nullptr;
    if (!dialog || !dialog->isVisible()) {
        return nullptr;
    }
    for (const QWidget* owner = dialog->parentWidget(); owner; owner = owner->parentWidget()) {
        if (owner == window) {
            return dialog;
        }
    }
    return nullptr;
}

}  // namespace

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

void ToastHost::show(ToastKind kind, const QString& message, const ToastAction& action, const QWidget* context) {
    dismiss();
    // A message about a dialog shows in the dialog, above its content, where it can be seen.
    QWidget* over = dialogOf(context, m_window);
    m_current = new ToastBar(kind, message, action.label, over ? over : m_window);
    if (over) {
        // A dialog that closes (a step done, "Password changed") leaves its message to the window.
        over->installEventFilter(this);
    }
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
    if (!m_current) {
        return;
    }
    // The shadow reaches past the toast's own rectangle, so the window repaints all of that: otherwise
    // the toast's place stays drawn as it was until something else paints over it.
    const QRect drawn = drawnArea();
    // Deleted now, not later: a replaced toast must be gone before its successor appears.
    QWidget* owner = m_current->parentWidget();
    delete m_current.data();
    owner->update(drawn);
}

QRect ToastHost::drawnArea() const {
    return m_current->geometry().marginsAdded(QMargins(kShadowReach, kShadowReach, kShadowReach, kShadowReach));
}

void ToastHost::place() {
    if (!m_current) {
        return;
    }
    if (QWidget* dialog = m_current->parentWidget(); dialog != m_window) {
        // At the top of a dialog, where it hides no button of the dialog's own.
        const int width = qMax(0, qMin(kBarWidth, dialog->width() - 2 * kMargin));
        m_current->setGeometry((dialog->width() - width) / 2, kMargin, width, m_current->heightForWidth(width));
        return;
    }
    // Where the page keeps a lane free of controls the toast goes there; elsewhere (the sign-in page)
    // it floats at the bottom of the window.
    QRect room = m_window->rect();
    ToastLane* lane = m_window->findChild<ToastLane*>();
    if (lane && lane->isVisibleTo(m_window)) {
        room = QRect(lane->mapTo(m_window, QPoint(0, 0)), lane->size());
        if (m_lane != lane) {
            m_lane = lane;
            lane->installEventFilter(this);
        }
    }
    const int widest = room.width() - 2 * kMargin;
    const int width = qMax(0, m_window->width() > Breakpoints::kToastBar ? qMin(kBarWidth, widest) : widest);
    const int height = m_current->heightForWidth(width);
    const int x = room.left() + (room.width() - width) / 2;
    m_current->setGeometry(x, room.bottom() + 1 - kMargin - height, width, height);
}

void ToastHost::bringBackToTheWindow() {
    const QRect drawn = drawnArea();
    QWidget* dialog = m_current->parentWidget();
    dialog->removeEventFilter(this);
    m_current->setParent(m_window);
    dialog->update(drawn);
    place();
    m_current->show();
    m_current->raise();
}

bool ToastHost::eventFilter(QObject* watched, QEvent* event) {
    if (m_current && watched == m_current->parentWidget() && watched != m_window && event->type() == QEvent::Hide) {
        // Once the hiding is over: a dialog also hides while it, or the page holding it, is being
        // destroyed, and then the toast goes with it.
        QMetaObject::invokeMethod(
            this,
            [this, bar = m_current] {
                if (bar && bar == m_current && bar->parentWidget() != m_window && !bar->parentWidget()->isVisible()) {
                    bringBackToTheWindow();
                }
            },
            Qt::QueuedConnection);
        return false;
    }
    const bool moved = event->type() == QEvent::Resize || event->type() == QEvent::Move ||
                       event->type() == QEvent::Show || event->type() == QEvent::Hide;
    if (moved && (watched == m_window || watched == m_lane || (m_current && watched == m_current->parentWidget()))) {
        place();
    }
    return false;
}

}  // namespace zelmo
