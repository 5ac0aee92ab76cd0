#pragma once

#include "features/calls/domain/call_log.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFrame>

class QHBoxLayout;
class QLabel;
class QPushButton;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AppPill;
class ElidedLabel;
class PlainLabel;
class Spinner;

// One live call on the board: the status's colour down its left edge, who and which number, the
// agent, a recording mark, the running clock and, for supervisors, "End call". The card outlives
// refreshes of its call, so an "End call" under way keeps its spinner.
class ActiveCallCard : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 420;
    static constexpr int kHeight = 172;

    ActiveCallCard(state::ProviderContainer& container, CallLog call, bool canEnd, const QDateTime& now,
                   QWidget* parent = nullptr);

    const CallLog& call() const { return m_call; }
    // Shows the call's latest state.
    void setCall(const CallLog& call, const QDateTime& now);
    void setCanEnd(bool canEnd);
    // Moves the clock to `now`.
    void tick(const QDateTime& now);

    QString clockText() const;
    QPushButton* endButton() const { return m_end; }
    bool isBusy() const { return m_busy; }

    // How long a call has run, as the board shows it: "07:05", or "1:02:09" from an hour on; a
    // negative time (the two clocks disagree) shows as 00:00.
    static QString clock(std::chrono::milliseconds elapsed);

    // Asks to confirm, then ends the call through the backend; a failure shows as a toast and leaves
    // the card as it was.
    QCoro::Task<> _hangup();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setBusy(bool busy);
    void showCall();

    state::ProviderContainer& m_container;
    CallLog m_call;
    bool m_canEnd;
    bool m_busy = false;
    QHBoxLayout* m_titleRow;
    QLabel* m_direction;
    ElidedLabel* m_title;
    AppPill* m_status = nullptr;
    PlainLabel* m_number;
    PlainLabel* m_agent;
    QLabel* m_recorded;
    PlainLabel* m_clock;
    QPushButton* m_end;
    Spinner* m_spinner;
};

}  // namespace zelmo
