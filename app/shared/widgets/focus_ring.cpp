/*
 * Follows the application's focus changes and lays a click-through overlay round the focused
 * control, one ring at a time, held in theRing. follow() drops the old ring and builds a new one
 * when focus moved by keyboard; the ring then filters its target's events and calls place() to
 * stay in step with it. Nothing is drawn until install() has connected the tracker.
 */
#include "shared/widgets/focus_ring.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace zelmo {
namespace {

// A ring is a child of its target's parent and can be destroyed with it; the QPointer then turns
// null by itself.
QPointer<FocusRing> theRing;

bool showsOwnFocus(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) || qobject_cast<const QComboBox*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QAbstractItemView*>(widget);
}

}  // namespace

FocusRing::FocusRing(QWidget* target) : QWidget(target->parentWidget()), m_target(target) {
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    target->installEventFilter(this);
    place();
}

void FocusRing::install() {
    static const char* const kTracker = "zelmoFocusRingTracker";
    // The named child of qApp is the mark that the rule is installed, so a second call connects
    // nothing.
    if (!qApp || qApp->findChild<QObject*>(QLatin1String(kTracker), Qt::FindDirectChildrenOnly)) {
        return;
    }
    auto* tracker = new QObject(qApp);
    tracker->setObjectName(QLatin1String(kTracker));
    connect(qApp, &QApplication::focusChanged, tracker, [](QWidget*, QWidget* now) { follow(now); });
}

FocusRing* FocusRing::current() { return theRing && theRing->isVisible() ? theRing.data() : nullptr; }

void FocusRing::follow(QWidget* focused) {
    // A new ring for each control, among its siblings: the old one is never moved, since focus also
    // moves while the widget holding it is being taken down.
    if (theRing) {
        theRing->hide();
        // Deleted later, not at once, because follow() can be running inside this very ring's
        // eventFilter.
        theRing->deleteLater();
        theRing = nullptr;
    }
    const bool byKey = focused && focused->window()->testAttribute(Qt::WA_KeyboardFocusChange);
    if (byKey && !focused->isWindow() && !showsOwnFocus(focused) && focused->parentWidget()) {
        theRing = new FocusRing(focused);
    }
}

void FocusRing::place() {
    if (!m_target || !m_target->isVisible()) {
        hide();
        return;
    }
    const int out = kWidth + kGap;
    // The ring shares the target's parent, so both use the same coordinates. With a width of 2 and
    // a gap of 1, a 100x30 control at (10, 10) gets a 106x36 ring at (7, 7).
    setGeometry(m_target->geometry().adjusted(-out, -out, out, out));
    raise();
    show();
    update();
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            place();
            break;
        case QEvent::ParentChange:
            // The ring still belongs to the old parent, so it is replaced by one among the
            // target's new siblings.
            follow(m_target);
            return false;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::WindowText), kWidth));
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path; moving the path in by half its width keeps the whole stroke
    // inside the widget.
    const qreal half = kWidth / 2.0;
    painter.drawRoundedRect(QRectF(rect()).adjusted(half, half, -half, -half), 6, 6);
}

}  // namespace zelmo
