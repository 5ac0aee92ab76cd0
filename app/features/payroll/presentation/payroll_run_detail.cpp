/*
 * Shows one payroll run as a card and carries out the actions on it. The constructor picks the
 * header buttons from the run's status, then listens to the run's items; showItems turns each
 * state it receives into a new card body. Approve, pay, lock and reopen all end in changeStatus,
 * which asks for confirmation before it starts the job. m_run is not changed here, so the buttons
 * keep matching the status the widget was built with. The coroutines wait through whileAlive and
 * let OwnerGone pass, so no later step touches a destroyed widget.
 */
#include "features/payroll/presentation/payroll_run_detail.h"

#include "core/errors/app_failure.h"
#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "features/payroll/application/payroll_jobs.h"
#include "features/payroll/application/payroll_providers.h"
#include "features/payroll/domain/payroll_amount.h"
#include "features/payroll/presentation/payroll_item_dialog.h"
#include "features/payroll/presentation/payroll_run_list.h"
#include "features/payroll/presentation/payroll_run_status.h"
#include "features/payroll/presentation/payroll_status_dialog.h"
#include "features/payroll/presentation/payroll_tap_row.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/divider_line.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/table_skeleton.h"
#include "shared/widgets/typography.h"
#include "shared/widgets/widget_slot.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// The block is returned without a parent; the row it is handed to places it.
QWidget* itemTitle(const PayrollItem& item) {
    auto* block = new QWidget;
    auto* lines = new QVBoxLayout(block);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    auto* name = new ElidedLabel(item.fullName);
    name->setFont(Typography::strong());
    // The stretch of 1 gives the name the spare width, so the role pill stays beside it at its own
    // size.
    nameRow->addWidget(name, 1);
    if (item.role) {
        nameRow->addWidget(new AppPill(item.role->label(), AppColors::info(), {}, true));
    }
    lines->addLayout(nameRow);
    auto* amounts = new ElidedLabel(QStringLiteral("Gross ") + PayrollAmount::peso(item.grossPay) +
                                    QStringLiteral("   -   Deductions ") + PayrollAmount::peso(item.totalDeductions));
    amounts->setFont(Typography::caption());
    Typography::setMuted(amounts);
    lines->addWidget(amounts);
    return block;
}

}  // namespace

// Buttons are created only when the status allows them, so addButton(), moveButton() and
// reopenButton() return null otherwise. An approved run gets "Reopen" followed by "Mark paid", a
// draft gets "Approve" without "Reopen", and a paid run gets just "Lock".
PayrollRunDetail::PayrollRunDetail(state::ProviderContainer& container, PayrollRun run, QWidget* parent)
    : QWidget(parent), m_container(container), m_run(std::move(run)), m_bodySlot(new QWidget) {
    QList<QWidget*> actions{PayrollRunStatus::pill(m_run.status)};
    if (m_run.acceptsLineChanges()) {
        m_add = PageHeader::actionButton(MaterialIcons::icon(u"person_add", AppColors::onColor()), QStringLiteral("Add employee"), false);
        connect(m_add, &QPushButton::clicked, this, [this] { openItem(std::nullopt); });
        actions.append(m_add);
    }
    if (m_run.isLocked()) {
        actions.append(new AppPill(QStringLiteral("Immutable"), AppColors::special(), MaterialIcons::icon(u"lock_outline", AppColors::special())));
    } else {
        if (PayrollRunStatus::reopen(m_run.status)) {
            m_reopen = PageHeader::actionButton(MaterialIcons::icon(u"lock_open", AppColors::brand()), QStringLiteral("Reopen"), true);
            connect(m_reopen, &QPushButton::clicked, this, [this] { reopen(); });
            actions.append(m_reopen);
        }
        if (const std::optional<PayrollRunStatus::Move> move = PayrollRunStatus::move(m_run.status)) {
            m_move = PageHeader::actionButton({}, move->label, true);
            connect(m_move, &QPushButton::clicked, this, [this] { moveStatus(); });
            actions.append(m_move);
        }
    }
    // The card sizes its action strip from their hints, which hold only once they have the page's
    // style and font.
    for (QWidget* action : actions) {
        // The parent comes first, because a widget inherits font and style sheet through its
        // parent; polishing it while still parentless would give hints for the wrong look.
        action->setParent(this);
        action->ensurePolished();
    }
    WidgetSlot::layoutOf(m_bodySlot);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(
        new SectionCard(m_bodySlot, QMargins(4, 4, 4, 4), PayrollRunList::periodTitle(m_run, QStringLiteral("Payroll")), actions, true));
    // Listening starts after the slot has been prepared and placed in the card, since the callback
    // replaces the slot's content.
    m_items = container.listen(
        payrollItemsProvider(m_run.id), [this](const state::AsyncValue<std::vector<PayrollItem>>& items) { showItems(items); }, true);
}

void PayrollRunDetail::showItems(const state::AsyncValue<std::vector<PayrollItem>>& items) {
    Clock* clock = m_container.read(uiClockProvider);
    // Cleared before the new body is built, for two reasons: the old rows go away with the old
    // body, and itemList takes an empty m_rows to mean that it is at the first row.
    m_rows.clear();
    QWidget* body = items.when(
        [this](const std::vector<PayrollItem>& list) -> QWidget* {
            if (!list.empty()) {
                return itemList(list);
            }
            // A run that takes no line changes still gets the empty state, but with no button
            // label and an empty callback, so nobody can be added from here.
            const bool editable = m_run.acceptsLineChanges();
            return new EmptyState(MaterialIcons::icon(u"group", AppColors::brand()), QStringLiteral("No employees in this payroll"),
                                  QStringLiteral("Add each person and their figures."),
                                  editable ? std::optional(QStringLiteral("Add employee")) : std::nullopt,
                                  editable ? std::function<void()>([this] { openItem(std::nullopt); }) : std::function<void()>());
        },
        [this](std::exception_ptr error) -> QWidget* {
            // Retrying invalidates the same provider key that m_items listens to, so the reloaded
            // items come back through showItems.
            return EmptyState::error(AppFailure::from(error).message(),
                                     [this] { m_container.invalidate(payrollItemsProvider(m_run.id)); });
        },
        [clock]() -> QWidget* { return new TableSkeleton(8, 6, nullptr, clock); });
    WidgetSlot::replace(m_bodySlot, m_body, body);
    // Remembered so that the next call can hand over the body to be replaced; on the first call
    // m_body is still null.
    m_body = body;
}

// Expects m_rows to be empty on entry and fills it in the order of the items. Three items give
// three rows and two dividers, as a divider is added only once a row exists.
QWidget* PayrollRunDetail::itemList(const std::vector<PayrollItem>& items) {
    // Once approved, the lines are what the employees saw; they change only after reopening.
    const bool editable = m_run.acceptsLineChanges();
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const PayrollItem& item : items) {
        if (!m_rows.isEmpty()) {
            column->addWidget(new DividerLine);
        }
        auto* net = new PlainLabel(PayrollAmount::peso(item.netPay));
        net->setFont(Typography::strong());
        QList<QWidget*> trailing{net};
        std::function<void()> onTap;
        if (editable) {
            // The item is captured by value because the click comes long after this call, when the
            // vector may have been replaced. The row and its "Edit" button share this handler; in
            // a read-only run it stays empty and no button is made.
            onTap = [this, item] { openItem(item); };
            auto* edit = new QToolButton;
            edit->setIcon(MaterialIcons::icon(u"edit", AppColors::brand()));
            edit->setToolTip(QStringLiteral("Edit"));
            edit->setAutoRaise(true);
            connect(edit, &QAbstractButton::clicked, this, onTap);
            trailing.append(edit);
        }
        auto* row = new PayrollTapRow(itemTitle(item), trailing, onTap);
        m_rows.append(row);
        column->addWidget(row);
    }
    column->addStretch(1);
    return list;
}

// No item means a new line for this run; an item opens that line for editing. The dialog's result
// is dropped, so saving, removing and cancelling all end the same way here.
QCoro::Task<> PayrollRunDetail::openItem(std::optional<PayrollItem> item) {
    // The dialog re-reads the run's items and totals itself after a save or removal.
    QCoro::Task<std::optional<bool>> editing = PayrollItemDialog::show(this, m_container, m_run.id, std::move(item));
    co_await whileAlive(this, std::move(editing));
}

// Works out the move again from the status, so a call on a run with no next step, such as a locked
// one, simply returns.
QCoro::Task<> PayrollRunDetail::moveStatus() {
    const std::optional<PayrollRunStatus::Move> move = PayrollRunStatus::move(m_run.status);
    if (!move) {
        co_return;
    }
    QString warning;
    if (move->target == QLatin1String("approved")) {
        // Someone in two runs of one period would be paid twice for it: say who before releasing.
        const std::shared_ptr<PayrollRepository> repository = m_container.read(payrollRepositoryProvider);
        // The check runs only for approval; "Mark paid" and "Lock" go on with an empty warning.
        // Names found do not block the approval, they only add a sentence to the confirmation.
        try {
            QCoro::Task<QStringList> checking = repository->employeesInOtherRuns(m_run.id, m_run.payPeriodId);
            const QStringList twice = co_await whileAlive(this, std::move(checking));
            if (!twice.isEmpty()) {
                warning = QStringLiteral("Also in another run of this pay period: ") + twice.join(QStringLiteral(", ")) +
                          QStringLiteral(". Approving pays them in both.");
            }
        } catch (const OwnerGone&) {
            // Must stand before the catch-all: once the owner is gone, the toast below would use a
            // destroyed `this`.
            throw;
        } catch (...) {
            // A failed check ends the approval before the confirmation is asked, so a run is not
            // approved without knowing who is in two runs.
            AppToast::error(this, std::current_exception());
            co_return;
        }
    }
    co_await whileAlive(this, changeStatus(*move, warning));
}

// Does nothing unless the run is approved, the one status for which a way back is defined.
QCoro::Task<> PayrollRunDetail::reopen() {
    if (const std::optional<PayrollRunStatus::Move> move = PayrollRunStatus::reopen(m_run.status)) {
        co_await whileAlive(this, changeStatus(*move, QString()));
    }
}

// Takes the move and the warning by value, because the coroutine outlives the caller's expression
// while it waits for the dialog.
QCoro::Task<> PayrollRunDetail::changeStatus(PayrollRunStatus::Move move, QString warning) {
    const QString runId = m_run.id;
    QCoro::Task<std::optional<QString>> asking = PayrollStatusDialog::confirm(move, this, std::move(warning));
    const std::optional<QString> typed = co_await whileAlive(this, std::move(asking));
    // Tests whether there was an answer, not whether text was typed: an empty string still goes
    // on, while no answer ends quietly without a toast.
    if (!typed) {
        co_return;
    }
    // Only locking depends on the typed text. A mismatch stops here, before a job is started, and
    // the user has to begin again.
    if (move.target == QLatin1String("locked") && !PayrollStatusDialog::confirmsLock(*typed)) {
        AppToast::warning(this, QStringLiteral("Not locked - confirmation did not match."));
        co_return;
    }
    try {
        const auto job = startSessionJob<PayrollRunMove>(m_container, ActionReporter(this), runId, move.target);
        co_await whileAlive(this, job->result());
        // Reached only when the job's result arrives without an exception. The text comes from the
        // button label, as in "Mark paid done."
        AppToast::success(this, move.label + QStringLiteral(" done."));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

}  // namespace zelmo
