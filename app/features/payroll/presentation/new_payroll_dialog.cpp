/*
 * Lets the user choose between creating a run for a pay period and opening the run that period
 * already has. The constructor maps each period to its newest run, and showExistingRun() uses that
 * map to set the notice and the Create button whenever the period or the tick box changes.
 * choose() shows the dialog, awaits its end and asks choice() for the result, which depends on
 * whether the open link or the Create button ended it.
 */
#include "features/payroll/presentation/new_payroll_dialog.h"

#include "core/utils/async/dialog_answer.h"
#include "core/utils/formatters/fmt.h"
#include "shared/widgets/app_check_box.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/link_button.h"
#include "shared/widgets/material_icons.h"

#include <QComboBox>
#include <QPointer>
#include <QVBoxLayout>

namespace zelmo {

NewPayrollDialog::NewPayrollDialog(const std::vector<PayPeriodOption>& periods, const std::vector<PayrollRun>& runs, QWidget* parent)
    : ActionDialog(QStringLiteral("New payroll"), QStringLiteral("Cancel"), QStringLiteral("Create"), parent),
      m_period(new AppDropdown(QStringLiteral("Pay period"), this)),
      m_existing(new QWidget(this)),
      m_openExisting(new LinkButton(QStringLiteral("Open that run"), m_existing)),
      m_secondRun(new AppCheckBox(QStringLiteral("Create a second run for this period"), m_existing)) {
    for (const PayrollRun& run : runs) {
        // With runs R9 and R4 of the same period, in that order, R9 is stored and try_emplace
        // ignores R4.
        m_runOfPeriod.try_emplace(run.payPeriodId, run.id);  // newest first: the first one stays
    }
    for (const PayPeriodOption& period : periods) {
        // The period's id travels as the item's value; existingRun() and choice() read it back
        // from there.
        m_period->addItem(periodText(period), period.id);
    }
    // As wide as the longest period, whose pay day comes last.
    m_period->setMinimumWidth(380);
    m_period->combo()->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    body()->addWidget(m_period);

    auto* column = new QVBoxLayout(m_existing);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* note = new InfoNote(QStringLiteral("A payroll run for this period already exists."),
                              MaterialIcons::icon(u"warning", AppColors::warning()), AppColors::warning(), m_existing);
    note->setFixedWidth(380);
    column->addWidget(note);
    column->addWidget(m_openExisting, 0, Qt::AlignLeft);
    column->addWidget(m_secondRun);
    body()->addWidget(m_existing);

    connect(m_openExisting, &QPushButton::clicked, this, [this] {
        // Set before the dialog ends, because choice() looks at this flag to tell opening from
        // creating.
        m_opening = true;
        // The qualified call goes straight to QDialog and skips any override of accept(). The link
        // thus works while the Create button is disabled.
        QDialog::accept();
    });
    connect(m_secondRun, &QCheckBox::toggled, this, &NewPayrollDialog::showExistingRun);
    connect(m_period->combo(), &QComboBox::currentIndexChanged, this, [this] {
        // Unticking a ticked box already runs showExistingRun() through toggled, but a box that
        // was not ticked sends no signal, so the call below is needed for that case.
        m_secondRun->setChecked(false);  // meant for the period it was ticked for only
        showExistingRun();
    });
    // The periods were added before the signals were connected, so the state for the preselected
    // one is set here.
    showExistingRun();
}

// None when the selected period has no run in the list the dialog was given.
std::optional<QString> NewPayrollDialog::existingRun() const {
    const auto run = m_runOfPeriod.find(m_period->currentValue().toString());
    return run == m_runOfPeriod.end() ? std::nullopt : std::optional(run->second);
}

void NewPayrollDialog::showExistingRun() {
    const bool exists = existingRun().has_value();
    m_existing->setVisible(exists);
    // A period without a run can be created at once. One with a run keeps the button disabled
    // until the box is ticked, and disables it again when the tick is taken away.
    actionButton()->setEnabled(!exists || m_secondRun->isChecked());
    actionButton()->setText(exists ? QStringLiteral("Create another") : QStringLiteral("Create"));
    bodyChanged();
}

// Meant to be asked once the dialog was accepted: it reads the current selection and cannot tell a
// cancelled dialog from an accepted one.
std::optional<NewPayrollDialog::Choice> NewPayrollDialog::choice() const {
    if (m_opening) {
        return existingRun() ? std::optional(Choice{Choice::Action::open, *existingRun()}) : std::nullopt;
    }
    return Choice{Choice::Action::create, m_period->currentValue().toString()};
}

// The lists are taken by value, so the coroutine owns its copies and does not depend on the
// caller's while it waits.
QCoro::Task<std::optional<NewPayrollDialog::Choice>> NewPayrollDialog::choose(std::vector<PayPeriodOption> periods,
                                                                               std::vector<PayrollRun> runs, QWidget* parent) {
    // Not deleted on close: the answer arrives queued, after the dialog has closed.
    QPointer<NewPayrollDialog> dialog = new NewPayrollDialog(periods, runs, parent);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool chosen = co_await std::move(asking);
    std::optional<Choice> choice;
    // The pointer turns null if the dialog was destroyed during the wait, for example together
    // with its parent; that counts as no choice.
    if (dialog && chosen) {
        choice = dialog->choice();
    }
    co_return choice;
}

QString NewPayrollDialog::periodText(const PayPeriodOption& period) {
    return Fmt::date(period.periodStart) + QStringLiteral(" - ") + Fmt::date(period.periodEnd) + QStringLiteral("   (pay ") +
           Fmt::date(period.payoutDate) + QStringLiteral(")");
}

}  // namespace zelmo
