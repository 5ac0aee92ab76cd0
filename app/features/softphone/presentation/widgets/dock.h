#pragma once

#include "features/softphone/domain/softphone_state.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace zelmo {
class Clock;
class Timer;
}

namespace zelmo::detail {

class ActiveCallPanel;
class CollapsedDock;

// The floating softphone panel: the registration status and the agent's presence on top, and below
// it the call in progress, the wrap-up of the call that ended, or the idle actions. Folds into a
// pill, and opens as the signed-in user last left it. While a call is up it moves its talk time on
// every second.
class Dock : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 320;

    Dock(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~Dock() override;

    void setState(const SoftphoneState& state);
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);

    QSize sizeHint() const override;

signals:
    // The dock's size may have changed.
    void resized();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void buildContent();
    void tick();
    QWidget* buildBody(QWidget* parent);
    QCoro::Task<> addDisposition(ActiveCall call);

    state::ProviderContainer& m_container;
    Clock& m_clock;
    SoftphoneState m_state;
    bool m_expanded = true;
    // The user whose choice m_expanded holds.
    QString m_expandedFor;
    bool m_askingOutcome = false;
    // A rebuild asked for while one runs (reading the profile may report a change, synchronously)
    // runs after it instead of inside it, so one content is shown, never two.
    bool m_rebuilding = false;
    bool m_rebuildAgain = false;
    QVBoxLayout* m_layout;
    QPointer<QWidget> m_content;
    QPointer<ActiveCallPanel> m_activePanel;
    QPointer<CollapsedDock> m_pill;
    std::unique_ptr<Timer> m_ticks;
    state::ProviderSubscription m_profile;
};

}  // namespace zelmo::detail
