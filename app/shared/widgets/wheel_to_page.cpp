/*
 * Sends wheel turns over unfocused value controls to the scroll area around them, by way of one
 * event filter on the application object. The filter acts at two moments: at Polish it narrows a
 * control's focus policy, and at Wheel it either lets the event through to a focused control or
 * swallows it and sends a copy to the page's viewport. takesValueFromWheel picks the controls for
 * both.
 */
#include "shared/widgets/wheel_to_page.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QScrollBar>
#include <QWheelEvent>

namespace zelmo {
namespace {

// The nearest area around `widget` that scrolls the content `widget` lies in (not one of its own
// parts, such as a drop-down's list).
QAbstractScrollArea* scrollingPageOf(QWidget* widget) {
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent); area && area->viewport()->isAncestorOf(widget)) {
            return area;
        }
        // A dialog has a parent widget too; stopping at the window keeps the page behind it still.
        if (parent->isWindow()) {
            break;
        }
    }
    return nullptr;
}

}  // namespace

// The filter is a direct child of qApp, which doubles as the mark that it is installed: a second
// call finds it and adds nothing.
void WheelToPage::install() {
    if (qApp && !qApp->findChild<WheelToPage*>(QString(), Qt::FindDirectChildrenOnly)) {
        qApp->installEventFilter(new WheelToPage(qApp));
    }
}

bool WheelToPage::takesValueFromWheel(const QWidget* widget) {
    // QScrollBar is a QAbstractSlider as well, so it has to be ruled out before the test below.
    if (qobject_cast<const QScrollBar*>(widget)) {
        return false;
    }
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QAbstractSlider*>(widget);
}

bool WheelToPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Polish && event->type() != QEvent::Wheel) {
        return false;
    }
    auto* control = qobject_cast<QWidget*>(watched);
    if (!control || !takesValueFromWheel(control)) {
        return false;
    }
    if (event->type() == QEvent::Polish) {
        // A wheel over a control must not focus it, or the next notch would change its value.
        if (control->focusPolicy() & Qt::WheelFocus & ~Qt::StrongFocus) {
            // WheelFocus is StrongFocus plus one bit, and the mask leaves just that bit (15 & ~11
            // = 4). Controls with a weaker policy, such as NoFocus, keep it.
            control->setFocusPolicy(Qt::StrongFocus);
        }
        return false;
    }
    if (control->hasFocus()) {
        return false;
    }
    if (QAbstractScrollArea* page = scrollingPageOf(control)) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        QWidget* viewport = page->viewport();
        // An event's position is relative to its receiver, so the copy needs it worked out anew
        // for the viewport.
        const QPointF at = viewport->mapFromGlobal(wheel->globalPosition());
        QWheelEvent passed(at, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                           wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source(), wheel->pointingDevice());
        QCoreApplication::sendEvent(viewport, &passed);
    }
    // Accepted even when no page was found, so the wheel does not travel on to the control's
    // parents.
    event->accept();
    return true;
}

}  // namespace zelmo
