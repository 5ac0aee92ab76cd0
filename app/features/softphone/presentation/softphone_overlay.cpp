#include "features/softphone/presentation/softphone_overlay.h"

#include "features/auth/application/session_controller.h"
#include "features/softphone/application/softphone_controller.h"
#include "features/softphone/presentation/call_keys.h"
#include "features/softphone/application/dialpad_open_notifier.h"
#include "features/softphone/presentation/dialpad_panel.h"
#include "features/softphone/presentation/incoming_call_overlay.h"
#include "features/softphone/presentation/widgets/dock.h"
#include "features/softphone/presentation/widgets/corner_switcher.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/breakpoints.h"
#include "shared/widgets/toast_lane.h"
#include "shared/widgets/window_width_watcher.h"

#include <QEvent>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>

namespace zelmo {
namespace {

// Takes a layer off the screen now; deleted once the event loop is back, since the change that
// removes it may come from a click inside it.
void retire(QPointer<IncomingCallOverlay>& layer) {
    if (layer) {
        layer->hide();
        layer->deleteLater();
        layer = nullptr;
    }
}

}  // namespace

SoftphoneOverlay::SoftphoneOverlay(state::ProviderContainer& container, QWidget* child, QWidget* parent)
    : QWidget(parent), m_container(container), m_child(child) {
    setObjectName(QStringLiteral("softphoneOverlay"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
    m_corner = new detail::CornerSwitcher(*container.read(uiClockProvider), this);
    m_corner->installEventFilter(this);
    m_subscriptions.push_back(container.listen(
        sessionControllerProvider,
        [this](const SessionState& session) {
            m_signedIn = session.isActive();
            refresh();
        },
        true));
    m_subscriptions.push_back(container.listen(
        softphoneControllerProvider,
        [this](const SoftphoneState& state) {
            m_softphone = state;
            refresh();
        },
        true));
    m_subscriptions.push_back(container.listen(
        dialpadOpenProvider,
        [this](bool open) {
            m_dialpadOpen = open;
            refresh();
        },
        true));
    new WindowWidthWatcher(
        this,
        [this](int width) {
            m_windowWidth = width;
            refresh();
        },
        WindowWidthWatcher::Span::wholeWindow);
    bindCallKeys();
}

void SoftphoneOverlay::bindCallKeys() {
    const auto bind = [this](const QKeySequence& key, std::function<void()> run) {
        auto* shortcut = new QShortcut(key, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, std::move(run));
    };
    bind(CallKeys::answer(), [this] {
        if (m_incoming) {
            m_incoming->accept();
        }
    });
    bind(CallKeys::hangUp(), [this] {
        if (m_softphone.hasCall()) {
            m_container.notifier(softphoneControllerProvider).hangup();
        } else if (m_incoming) {
            m_incoming->decline();
        }
    });
    bind(CallKeys::hold(), [this] {
        if (m_softphone.hasCall()) {
            m_container.notifier(softphoneControllerProvider).toggleHold();
        }
    });
    bind(CallKeys::mute(), [this] {
        if (m_softphone.hasCall()) {
            m_container.notifier(softphoneControllerProvider).toggleMute();
        }
    });
    bind(CallKeys::focusPhone(), [this] { focusPanel(); });
}

void SoftphoneOverlay::focusPanel() {
    if (m_dock && !m_dock->isExpanded()) {
        m_dock->setExpanded(true);
    }
    QWidget* panel = m_corner->isVisible() ? m_corner->panel() : nullptr;
    if (!panel) {
        return;
    }
    for (QWidget* control : panel->findChildren<QWidget*>()) {
        if (control->isVisible() && control->isEnabled() && (control->focusPolicy() & Qt::TabFocus)) {
            control->setFocus(Qt::ShortcutFocusReason);
            return;
        }
    }
}

void SoftphoneOverlay::placeInTabOrder() {
    QWidget* panel = m_corner->panel();
    if (!panel) {
        return;
    }
    // Right after the frame's first control (the screen search, say): Tab from the top of the window
    // reaches the phone at once, wherever the page's own controls end.
    const auto takesTab = [](const QWidget* widget) {
        return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->isHidden();
    };
    QWidget* previous = nullptr;
    for (QWidget* widget = m_child->nextInFocusChain(); widget && widget != m_child; widget = widget->nextInFocusChain()) {
        if (m_child->isAncestorOf(widget) && takesTab(widget)) {
            previous = widget;
            break;
        }
    }
    if (!previous) {
        return;
    }
    for (QWidget* control : panel->findChildren<QWidget*>()) {
        if (takesTab(control)) {
            QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }
}

SoftphoneOverlay::~SoftphoneOverlay() {
    // The window outlives the signed-in frame (the sign-in page takes its place): it keeps no column.
    // Given back once the frame has gone, since the frame around this overlay may be going down with
    // it and must not lay itself out again meanwhile.
    if (m_columnWindow && m_columnWindow != this && WindowWidthWatcher::sideColumnOf(m_columnWindow) != 0) {
        QTimer::singleShot(0, m_columnWindow.data(), [window = m_columnWindow] {
            if (window) {
                WindowWidthWatcher::setSideColumn(window, 0);
            }
        });
    }
}

IncomingCallOverlay* SoftphoneOverlay::incomingOverlay() const { return m_incoming; }
detail::Dock* SoftphoneOverlay::dock() const { return m_dock; }
DialpadPanel* SoftphoneOverlay::dialpad() const { return m_dialpad; }

void SoftphoneOverlay::refresh() {
    const std::optional<IncomingCall>& incoming = m_softphone.incoming();
    const bool wide = m_windowWidth > 0 && !Breakpoints::isPhone(m_windowWidth);
    if (!m_signedIn || !incoming || (m_incoming && m_incoming->call().callId != incoming->callId)) {
        retire(m_incoming);
    }
    if (m_signedIn && incoming && !m_incoming) {
        m_dialogsAside.hideOpenDialogs();
        m_incoming = new IncomingCallOverlay(m_container, *incoming, m_child, this);
        m_incoming->setGeometry(rect());
        m_incoming->show();
        keepCallClear();
    } else if (m_incoming) {
        m_incoming->setCall(*incoming);
    }

    const bool showDock = m_signedIn && wide && (!m_dialpadOpen || m_softphone.hasCall());
    const bool showDialpad = m_signedIn && wide && !showDock;
    // The corner deletes the panel it gives up; the one that takes its place cross-fades in.
    QWidget* next = nullptr;
    if (!showDock) {
        m_dock = nullptr;
    }
    if (!showDialpad) {
        m_dialpad = nullptr;
    }
    if (showDock && !m_dock) {
        m_dock = new detail::Dock(m_container, m_corner);
        connect(m_dock, &detail::Dock::resized, m_corner, &detail::CornerSwitcher::panelResized);
        // The dock builds its controls anew as the call moves on.
        connect(m_dock, &detail::Dock::resized, this, &SoftphoneOverlay::placeInTabOrder);
        next = m_dock;
    }
    if (showDialpad && !m_dialpad) {
        m_dialpad = new DialpadPanel(m_container, m_corner);
        next = m_dialpad;
    }
    if (m_dock) {
        // Before it takes the corner, so that it arrives at its full size.
        m_dock->setState(m_softphone);
    }
    if (next || (!showDock && !showDialpad)) {
        m_corner->setPanel(next);
        placeInTabOrder();
    }
    // A call that goes live puts the open dialogs aside as a ringing one does (the outcome of the last
    // call, a contact's details it was placed from), so that its controls can be worked; they come back
    // once it is over. Dialogs opened during the call show as usual.
    const bool callLive = m_signedIn && m_softphone.hasCall();
    if (callLive && !m_callWasLive) {
        m_dialogsAside.hideOpenDialogs();
    }
    m_callWasLive = callLive;
    if (m_incoming) {
        m_incoming->raise();
    } else if (callLive) {
        m_dialogsAside.letNewDialogsShow();
    } else if (m_signedIn) {
        m_dialogsAside.restore();
    } else {
        // What a signed-out user left open goes with their session, never over the next one's.
        m_dialogsAside.forget();
    }
    placeCorner();
    keepColumn();
}

int SoftphoneOverlay::sideColumn() const {
    const QWidget* panel = m_corner->panel();
    if (!panel || m_corner->isHidden()) {
        return 0;
    }
    // The panel's size, not the corner's, which moves towards it while the panels change places.
    const QSize shown = panel->size() - QSize(2 * kShadow, 2 * kShadow);
    const int column = shown.width() + 2 * kEdge;
    const bool restsInLane = shown.height() + kEdge <= ToastLane::kHeight;
    // Never so wide that the frame beside it would fall into the phone layout, which has no room for
    // the panel at all.
    const bool frameFitsBeside = !Breakpoints::isPhone(m_windowWidth - column);
    return !restsInLane && frameFitsBeside && m_windowWidth < kFloatsFrom ? column : 0;
}

void SoftphoneOverlay::keepColumn() {
    const int column = sideColumn();
    if (layout()->contentsMargins().right() != column) {
        layout()->setContentsMargins(0, 0, column, 0);
    }
    if (m_columnPending) {
        return;
    }
    // The frame lays itself out again for its new width (another layout, other pages) once the change
    // that moved the panel is over, not from inside it.
    m_columnPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_columnPending = false;
            m_columnWindow = window();
            WindowWidthWatcher::setSideColumn(m_columnWindow, layout()->contentsMargins().right());
        },
        Qt::QueuedConnection);
}

void SoftphoneOverlay::placeCorner() {
    // Both panels keep a margin for their frame's shadow. The corner is the top layer, above the
    // incoming-call view.
    const int inset = kEdge - kShadow;
    m_corner->setAnchor(QPoint(width() - inset - 1, height() - inset - 1));
}

void SoftphoneOverlay::keepCallClear() {
    // The corner stays above the ringing call; the call's card keeps out from under its panel.
    if (m_incoming) {
        const int shadow = kShadow;
        m_incoming->keepClearOf(m_corner->isVisible() ? m_corner->geometry().adjusted(shadow, shadow, -shadow, -shadow)
                                                      : QRect());
    }
}

bool SoftphoneOverlay::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (watched == m_corner &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::Show || type == QEvent::Hide)) {
        keepCallClear();
        keepColumn();
    }
    return QWidget::eventFilter(watched, event);
}

void SoftphoneOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_incoming) {
        m_incoming->setGeometry(rect());
    }
    placeCorner();
}

}  // namespace zelmo
