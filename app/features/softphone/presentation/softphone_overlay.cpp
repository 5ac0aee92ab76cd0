#include "features/softphone/presentation/softphone_overlay.h"

#include "features/auth/application/session_controller.h"
#include "features/softphone/application/softphone_controller.h"
#include "features/softphone/presentation/dialpad_open_notifier.h"
#include "features/softphone/presentation/dialpad_panel.h"
#include "features/softphone/presentation/incoming_call_overlay.h"
#include "features/softphone/presentation/widgets/dock.h"
#include "features/softphone/presentation/widgets/corner_switcher.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/breakpoints.h"
#include "shared/widgets/window_width_watcher.h"

#include <QEvent>
#include <QVBoxLayout>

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
    new WindowWidthWatcher(this, [this](int width) {
        m_windowWidth = width;
        refresh();
    });
}

SoftphoneOverlay::~SoftphoneOverlay() = default;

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
    }
    if (m_incoming) {
        m_incoming->raise();
    } else if (m_signedIn) {
        m_dialogsAside.restore();
    } else {
        // What a signed-out user left open goes with their session, never over the next one's.
        m_dialogsAside.forget();
    }
    placeCorner();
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
