/*
 * Draws the payroll page from shared providers: the unlock state, the run list and the chosen run
 * id each have a listener that ends in rebuild(). layOut() makes the frame that depends on the
 * width, and rebuild() fills its two slots, with runsArea() picking between runs, empty, error and
 * loading views. A click on a run or on the lock button writes to a provider, and the change comes
 * back through its listener. A new run goes from startNewRun() through choosePeriod() to
 * createRun(), which awaits a dialog and then a job.
 */
#include "features/payroll/presentation/payroll_screen.h"

#include "core/errors/app_failure.h"
#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "features/payroll/application/payroll_jobs.h"
#include "features/payroll/application/payroll_providers.h"
#include "features/payroll/application/payroll_unlock_controller.h"
#include "features/payroll/presentation/new_payroll_dialog.h"
#include "features/payroll/presentation/payroll_run_detail.h"
#include "features/payroll/presentation/payroll_run_list.h"
#include "features/payroll/presentation/payroll_screen_providers.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/breakpoints.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/widget_slot.h"
#include "shared/widgets/window_width_watcher.h"

#include <QBoxLayout>
#include <QPushButton>

#include <chrono>

namespace zelmo {

// The router is part of every page's constructor; the router itself leaves this page once payroll
// locks.
PayrollScreen::PayrollScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent), m_container(container), m_contentSlot(new QWidget) {
    WidgetSlot::layoutOf(m_contentSlot);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_contentSlot);
    m_unlock = container.listen(payrollUnlockProvider, [this](const PayrollUnlockState&) { rebuild(); });
    m_runs = container.listen(payrollRunsProvider, [this](const state::AsyncValue<std::vector<PayrollRun>>&) { rebuild(); });
    m_selected = container.listen(selectedRunProvider, [this](const std::optional<QString>&) { rebuild(); });
    // Acts only when the phone limit is crossed, not at every resize. m_stacked has to change
    // first, since layOut() and runsAndDetail() both read it, and rebuild() must follow layOut(),
    // which leaves both slots empty.
    new WindowWidthWatcher(this, [this](int width) {
        if (Breakpoints::isPhone(width) != m_stacked) {
            m_stacked = Breakpoints::isPhone(width);
            layOut();
            rebuild();
        }
    });
    rebuild();
}

QSize PayrollScreen::minimumSizeHint() const {
    // The wide layout's minimum must not hold the window wide: below the phone width it stacks.
    return {0, QWidget::minimumSizeHint().height()};
}

// Whole minutes are cut down, not rounded: with 7 min 59 s left the label says 7 min, and 40 s
// left counts as 0 minutes, so it takes the "<1" text.
QString PayrollScreen::unlockLabel(const PayrollUnlockState& unlock, const QDateTime& now) {
    if (!unlock.isUnlocked(now)) {
        return QStringLiteral("Locked");
    }
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(unlock.remaining(now)).count();
    return QStringLiteral("Unlocked - ") + (minutes < 1 ? QStringLiteral("<1") : QString::number(minutes)) + QStringLiteral(" min");
}

// Puts new widgets in the slots, built from what the providers hold now, instead of updating the
// old ones. The frame is made on the first call and later only when the width class changes, so
// the header buttons survive ordinary changes.
void PayrollScreen::rebuild() {
    if (!m_content) {
        layOut();
    }
    // unlockPillFor() overwrites m_pill, and C++ doesn't fix the order in which arguments are
    // evaluated. Without this copy, replace() could be given the new pill as the old one.
    QWidget* oldPill = m_pill;
    WidgetSlot::replace(m_pillSlot, oldPill, unlockPillFor(m_container.read(payrollUnlockProvider)));
    QWidget* runs = runsArea();
    WidgetSlot::replace(m_runsSlot, m_runsArea, runs);
    m_runsArea = runs;
}

void PayrollScreen::layOut() {
    m_pillSlot = new QWidget;
    WidgetSlot::layoutOf(m_pillSlot);
    m_runsSlot = new QWidget;
    WidgetSlot::layoutOf(m_runsSlot);
    // The old pill and runs area belong to the frame being replaced. Cleared here, they aren't
    // passed to replace() as the old content of slots they were never in.
    m_pill = nullptr;
    m_runsArea = nullptr;
    m_newRun = PageHeader::actionButton(MaterialIcons::icon(u"add", AppColors::onColor()), QStringLiteral("New payroll"), false);
    connect(m_newRun, &QPushButton::clicked, this, &PayrollScreen::startNewRun);
    m_lock = PageHeader::actionButton(MaterialIcons::icon(u"lock_outline", AppColors::brand()), QStringLiteral("Lock now"), true);
    connect(m_lock, &QPushButton::clicked, this, [this] { m_container.notifier(payrollUnlockProvider).lock(); });
    auto* header = new PageHeader(QStringLiteral("Payroll"), QStringLiteral("Hours, commissions, deductions and payslips"),
                                  {m_pillSlot, m_newRun, m_lock});
    auto* note = new InfoNote(QStringLiteral("Employees see their own payslip only, and only once a run is Approved. Nobody can see "
                                             "anyone else's -- that is enforced by the database, not by this screen."),
                              MaterialIcons::icon(u"visibility", AppColors::info()));
    QWidget* content = new PageBody({header, note, m_runsSlot}, m_stacked);
    WidgetSlot::replace(m_contentSlot, m_content, content);
    m_content = content;
}

AppPill* PayrollScreen::unlockPillFor(const PayrollUnlockState& unlock) {
    const QDateTime now = m_container.read(uiClockProvider)->now();
    const bool unlocked = unlock.isUnlocked(now);
    const QColor color = unlocked ? AppColors::success() : AppColors::danger();
    m_pill = new AppPill(unlockLabel(unlock, now), color,
                         unlocked ? MaterialIcons::icon(u"lock_open", color) : MaterialIcons::icon(u"lock_outline", color));
    return m_pill;
}

QWidget* PayrollScreen::runsArea() {
    // Cleared up front because only a non-empty list creates them; in the loading, empty and error
    // views runList() and runDetail() then return null.
    m_list = nullptr;
    m_detail = nullptr;
    Clock* clock = m_container.read(uiClockProvider);
    return m_container.read(payrollRunsProvider)
        .when(
            [this](const std::vector<PayrollRun>& runs) -> QWidget* {
                if (runs.empty()) {
                    return new EmptyState(MaterialIcons::icon(u"payments", AppColors::brand()), QStringLiteral("No payroll yet"),
                                          QStringLiteral("Create one for a pay period to get started."), QStringLiteral("New payroll"),
                                          [this] { startNewRun(); });
                }
                return runsAndDetail(runs);
            },
            [this](std::exception_ptr error) -> QWidget* {
                return EmptyState::error(AppFailure::from(error).message(), [this] { m_container.invalidate(payrollRunsProvider); });
            },
            [clock]() -> QWidget* { return new TableSkeleton(8, 5, nullptr, clock); });
}

// Needs a non-empty list, as the first run is taken without a check; runsArea() handles the empty
// one itself. With runs 7, 5, 3 and 5 chosen, 5 is shown; with nothing chosen, or an id that isn't
// listed, it is 7. An unlisted id stays in the provider, so a run that was just created is shown
// once the list includes it.
QWidget* PayrollScreen::runsAndDetail(const std::vector<PayrollRun>& runs) {
    const std::optional<QString> selected = m_container.read(selectedRunProvider);
    auto shown = runs.begin();
    if (selected) {
        const auto match = std::find_if(runs.begin(), runs.end(), [&](const PayrollRun& run) { return run.id == *selected; });
        if (match != runs.end()) {
            shown = match;
        }
    }
    // Built inside the page, so that the cards measure their parts in the page's style.
    auto* area = new QWidget(m_runsSlot);
    m_list = new PayrollRunList(runs, shown->id, [this](const QString& id) { m_container.notifier(selectedRunProvider).set(id); }, area);
    m_detail = new PayrollRunDetail(m_container, *shown, area);
    auto* layout = new QBoxLayout(m_stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // Side by side, the list keeps 300 pixels and the detail's stretch takes the rest; stacked,
    // the list may use the full width.
    if (!m_stacked) {
        m_list->setFixedWidth(300);
    }
    layout->addWidget(m_list);
    layout->addWidget(m_detail, 1);
    return area;
}

void PayrollScreen::startNewRun() {
    const state::AsyncValue<std::vector<PayPeriodOption>> periods = m_container.read(payPeriodOptionsProvider);
    if (!periods.isLoading()) {
        choosePeriod(periods);
        return;
    }
    // The first use loads the periods; the flow goes on once they are in.
    m_awaitingPeriods = true;
    m_periods = m_container.listen(payPeriodOptionsProvider, [this](const state::AsyncValue<std::vector<PayPeriodOption>>& loaded) {
        // The listener can run more than once, so the flag lets a single result through.
        if (!loaded.isLoading() && m_awaitingPeriods) {
            m_awaitingPeriods = false;
            // Queued so that the subscription isn't dropped from inside its own callback. The
            // result is copied because the reference ends with the callback, and with the page as
            // context the call is discarded if the page goes first.
            QMetaObject::invokeMethod(this, [this, loaded] {
                m_periods = {};
                choosePeriod(loaded);
            }, Qt::QueuedConnection);
        }
    });
}

void PayrollScreen::choosePeriod(const state::AsyncValue<std::vector<PayPeriodOption>>& periods) {
    if (periods.hasError()) {
        AppToast::error(this, periods.error());
        // The next attempt reads them again.
        m_container.invalidate(payPeriodOptionsProvider);
        return;
    }
    const std::vector<PayPeriodOption> list = periods.valueOrNull().value_or(std::vector<PayPeriodOption>{});
    if (list.empty()) {
        AppToast::warning(this, QStringLiteral("No pay periods exist yet."));
        return;
    }
    createRun(list);
}

// Runs detached: choosePeriod() doesn't wait for it, so a failed job has to be reported here. The
// periods are taken by value because the caller's list is gone once the coroutine suspends.
QCoro::Task<> PayrollScreen::createRun(std::vector<PayPeriodOption> periods) {
    state::ProviderContainer& container = m_container;
    // The runs on screen tell which periods already have one.
    std::vector<PayrollRun> runs = container.read(payrollRunsProvider).valueOrNull().value_or(std::vector<PayrollRun>{});
    QCoro::Task<std::optional<NewPayrollDialog::Choice>> choosing = NewPayrollDialog::choose(std::move(periods), std::move(runs), this);
    const std::optional<NewPayrollDialog::Choice> choice = co_await whileAlive(this, std::move(choosing));
    if (!choice) {
        co_return;
    }
    // The id depends on the action: for open it is an existing run to show, otherwise it goes to
    // the create job, whose result is the new run's id.
    if (choice->action == NewPayrollDialog::Choice::Action::open) {
        container.notifier(selectedRunProvider).set(choice->id);
        co_return;
    }
    try {
        const auto job = startSessionJob<PayrollRunCreate>(container, ActionReporter(this), choice->id);
        const QString runId = co_await whileAlive(this, job->result());
        container.notifier(selectedRunProvider).set(runId);
    } catch (const OwnerGone&) {
        // With the page gone there is no widget left to show a toast on, so the handler below is
        // bypassed.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

}  // namespace zelmo
