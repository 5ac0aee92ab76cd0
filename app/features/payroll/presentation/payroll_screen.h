#pragma once

#include "features/payroll/domain/pay_period_option.h"
#include "features/payroll/domain/payroll_run.h"
#include "features/payroll/domain/payroll_unlock_state.h"
#include "features/payroll/presentation/payroll_run_detail.h"
#include "features/payroll/presentation/payroll_run_list.h"
#include "shared/widgets/app_pill.h"

#include "state/async_value.h"
#include "state/provider_container.h"

#include <QCoroTask>
#include <QDateTime>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include <vector>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

// The page at "/payroll", open only while payroll is unlocked: the runs newest first beside the
// shown run's items (stacked on phone-width windows), opening a run for a pay period, moving runs
// through their statuses, and locking payroll again. The page holds no state of its own; it is
// rebuilt (the unlock pill and the runs) whenever the unlock, the run list or the chosen run changes.
class PayrollScreen : public QWidget {
    Q_OBJECT
public:
    PayrollScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

    // "Unlocked - 8 min", "Unlocked - <1 min" or "Locked".
    static QString unlockLabel(const PayrollUnlockState& unlock, const QDateTime& now);

    // Picks a pay period and opens a draft run for it, which then becomes the shown run.
    void startNewRun();

    AppPill* unlockPill() const { return m_pill; }
    QPushButton* newRunButton() const { return m_newRun; }
    QPushButton* lockButton() const { return m_lock; }
    PayrollRunList* runList() const { return m_list; }
    PayrollRunDetail* runDetail() const { return m_detail; }
    bool isStacked() const { return m_stacked; }

private:
    void rebuild();
    // The header, the note and the slot of the runs, laid out for the current width.
    void layOut();
    AppPill* unlockPillFor(const PayrollUnlockState& unlock);
    QWidget* runsArea();
    QWidget* runsAndDetail(const std::vector<PayrollRun>& runs);
    void choosePeriod(const state::AsyncValue<std::vector<PayPeriodOption>>& periods);
    QCoro::Task<> createRun(std::vector<PayPeriodOption> periods);

    state::ProviderContainer& m_container;
    QWidget* m_contentSlot;
    QWidget* m_content = nullptr;
    QWidget* m_pillSlot = nullptr;
    QWidget* m_runsSlot = nullptr;
    QWidget* m_runsArea = nullptr;
    QPointer<AppPill> m_pill;
    QPointer<QPushButton> m_newRun;
    QPointer<QPushButton> m_lock;
    QPointer<PayrollRunList> m_list;
    QPointer<PayrollRunDetail> m_detail;
    bool m_stacked = false;
    bool m_awaitingPeriods = false;
    state::ProviderSubscription m_unlock;
    state::ProviderSubscription m_runs;
    state::ProviderSubscription m_selected;
    state::ProviderSubscription m_periods;
};

}  // namespace zelmo
