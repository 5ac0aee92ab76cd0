/*
 * Shows the softphone's state by building its content anew on each change instead of updating
 * widgets in place. A new state, a fold or unfold and a change of profile all lead to rebuild,
 * which has buildContent swap the old content for a pill or a full panel and then report the size
 * through resized. Only the running call time bypasses this: a one-second timer, held between show
 * and hide, goes straight to whichever widget shows the call.
 */
#include "features/softphone/presentation/widgets/dock.h"

#include "core/utils/async/while_alive.h"
#include "features/auth/application/session_controller.h"
#include "features/softphone/application/softphone_controller.h"
#include "features/softphone/application/dialpad_open_notifier.h"
#include "features/softphone/presentation/disposition_dialog.h"
#include "features/softphone/presentation/dock_expanded_preference.h"
#include "features/softphone/presentation/widgets/active_call_panel.h"
#include "features/softphone/presentation/widgets/collapsed_dock.h"
#include "features/softphone/presentation/widgets/dock_header.h"
#include "features/softphone/presentation/widgets/idle_panel.h"
#include "features/softphone/presentation/widgets/raised_panel.h"
#include "features/softphone/presentation/widgets/wrap_up_panel.h"
#include "shared/providers/app_clock_provider.h"

#include <QVBoxLayout>

#include <chrono>

namespace zelmo::detail {

Dock::Dock(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(container), m_clock(*container.read(appClockProvider)), m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("softphoneDock"));
    // Room for the panel's shadow.
    m_layout->setContentsMargins(12, 12, 12, 12);
    // The layout holds the dock at its size hint, so its size follows the content and cannot be
    // set from outside.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    m_profile = container.listen(currentProfileProvider, [this](const auto&...) { rebuild(); });
}

// Defined here because the header only forward-declares Timer, and the unique_ptr needs the full
// type to delete it.
Dock::~Dock() = default;

void Dock::setState(const SoftphoneState& state) {
    m_state = state;
    rebuild();
}

// The rebuild does not read the choice back for the same user, so the value set here stands.
void Dock::setExpanded(bool expanded) {
    m_expanded = expanded;
    DockExpandedPreference::write(m_container, expanded);
    rebuild();
}

QSize Dock::sizeHint() const { return m_layout->sizeHint(); }

// Requests made during a build collapse into one more pass: two setState calls inside it lead to a
// single further build, with the later state.
void Dock::rebuild() {
    if (m_rebuilding) {
        m_rebuildAgain = true;
        return;
    }
    m_rebuilding = true;
    do {
        // Cleared before the build, not after, or a request made during it would be lost.
        m_rebuildAgain = false;
        buildContent();
    } while (m_rebuildAgain);
    m_rebuilding = false;
}

void Dock::buildContent() {
    // The signed-in user's own choice, read once they are known (the dock may come before them).
    if (const std::optional<Profile> profile = m_container.read(currentProfileProvider);
        profile && profile->id() != m_expandedFor) {
        m_expandedFor = profile->id();
        // With nothing stored the dock keeps its current form, which starts out open.
        m_expanded = DockExpandedPreference::read(m_container).value_or(m_expanded);
    }
    if (m_content) {
        // Deleted once the event loop is back: the rebuild may come from a click inside it.
        m_content->hide();
        // Hidden, the old content takes no room in the layout, so the size worked out below is
        // that of the new content alone.
        m_content->deleteLater();
    }
    // The old widgets live on until the event loop deletes them, so the pointers are cleared by
    // hand; otherwise tick could still reach them.
    m_activePanel = nullptr;
    m_pill = nullptr;
    if (!m_expanded) {
        m_pill = new CollapsedDock(m_state, m_clock, [this] { setExpanded(true); }, this);
        m_content = m_pill;
    } else {
        auto* panel = new RaisedPanel(14, this);
        panel->setObjectName(QStringLiteral("dockPanel"));
        // With the 12 pixel margins on both sides the open dock is 344 wide.
        panel->setFixedWidth(kWidth);
        auto* column = new QVBoxLayout(panel);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        std::optional<AgentPresence> presence;
        if (const std::optional<Profile> profile = m_container.read(currentProfileProvider)) {
            presence = profile->presence();
        }
        column->addWidget(new DockHeader(m_container, m_state.status(), presence, [this] { setExpanded(false); }, panel));
        column->addWidget(buildBody(panel));
        m_content = panel;
    }
    m_layout->addWidget(m_content);
    // A child added to a visible parent starts hidden, and would count for nothing in the size.
    m_content->show();
    // Lays out now instead of at the next layout event, so the listeners of resized see the new
    // size.
    m_layout->activate();
    adjustSize();
    emit resized();
}

// A call that is up gets the active panel, one that is present but no longer up gets the wrap-up,
// and no call gets the idle actions. Only the first sets m_activePanel, so the others are not
// ticked.
QWidget* Dock::buildBody(QWidget* parent) {
    const std::optional<ActiveCall>& call = m_state.call();
    if (call && call->isUp()) {
        m_activePanel = new ActiveCallPanel(m_container, *call, m_state.noiseCancellation(), m_clock, parent);
        return m_activePanel;
    }
    if (call) {
        // The call is copied into the handler, as `call` refers into m_state, which may have
        // changed by the time of the click.
        return new WrapUpPanel(
            *call, m_clock, [this, finished = *call] { addDisposition(finished); },
            [this] { m_container.notifier(softphoneControllerProvider).clearFinishedCall(); }, parent);
    }
    return new IdlePanel(
        m_state, [this] { m_container.notifier(dialpadOpenProvider).toggle(); },
        [this] { m_container.notifier(softphoneControllerProvider).connect(); }, parent);
}

// Takes the call by value: the coroutine outlives the click, and a rebuild may delete the panel
// that started it.
QCoro::Task<> Dock::addDisposition(ActiveCall call) {
    // One outcome per call: while a ringing call has set the dialog aside, the button can be pressed again.
    if (m_askingOutcome) {
        co_return;
    }
    m_askingOutcome = true;
    // A local reference lets the clean-up below reach the container without going through `this`.
    state::ProviderContainer& container = m_container;
    // Whatever the dialog's outcome, the wrap-up is over once it closes, whether or not the dock is still
    // there (the controller outlives it).
    QCoro::Task<bool> dialog = finishedBy(DispositionDialog::show(this, container, std::move(call)), [&container] {
        container.notifier(softphoneControllerProvider).clearFinishedCall();
    });
    try {
        co_await whileAlive(this, std::move(dialog));
    } catch (const OwnerGone&) {
        // The dock is gone, so leave before m_askingOutcome is touched.
        throw;
    } catch (...) {
        // The dialog reported its own failure.
    }
    // Reached after a failed dialog too, so the button works again.
    m_askingOutcome = false;
}

// Folded, the pill is ticked; open, the active panel. During a wrap-up in the open dock neither is
// set and nothing happens.
void Dock::tick() {
    if (!m_state.hasCall()) {
        return;
    }
    if (m_activePanel) {
        m_activePanel->tick();
    }
    if (m_pill) {
        m_pill->tick();
    }
}

void Dock::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Assigning replaces a timer from an earlier show, so two never run side by side.
    m_ticks = m_clock.periodic(std::chrono::seconds(1), [this] { tick(); });
}

void Dock::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_ticks.reset();
}

}  // namespace zelmo::detail
