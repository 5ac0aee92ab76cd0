/*
 * Asks for confirmation of a run's status change and hands the answer back through a coroutine.
 * The constructor picks the text from the move's target and adds a text field only for locking;
 * confirm() shows the dialog, waits, and reads that field. It returns the typed word unjudged, and
 * confirmsLock() is the separate test for it.
 */
#include "features/payroll/presentation/payroll_status_dialog.h"

#include "core/utils/async/dialog_answer.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"

#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// Any target not matched by the branches gets the permanent-lock text, so a new status needs a
// branch of its own.
QString explanation(const QString& target) {
    if (target == QLatin1String("approved")) {
        return QStringLiteral("Approving releases it: every employee in this run will be able to see their own payslip.");
    }
    if (target == QLatin1String("paid")) {
        return QStringLiteral("Marks the run as disbursed. A paid run's lines can no longer change.");
    }
    if (target == QLatin1String("draft")) {
        return QStringLiteral("Its employees have already seen their payslips. Reopening withdraws them until the run is approved "
                              "again, and then every change you make shows on their payslips.");
    }
    return QStringLiteral(
        "Locking is permanent. The run can never be edited again -- corrections have to be made as an adjustment on a later "
        "run.");
}

}  // namespace

PayrollStatusDialog::PayrollStatusDialog(const PayrollRunStatus::Move& move, const QString& warning, QWidget* parent)
    : ActionDialog(move.label + QStringLiteral(" this payroll?"), QStringLiteral("Cancel"), move.label, parent) {
    setFixedWidth(400);
    auto* text = new PlainLabel(explanation(move.target), this);
    text->setWordWrap(true);
    Typography::setMuted(text);
    body()->addWidget(text);
    if (!warning.isEmpty()) {
        m_warning = new PlainLabel(warning, this);
        m_warning->setWordWrap(true);
        Typography::setTextColor(m_warning, AppColors::warning());
        body()->addWidget(m_warning);
    }
    if (move.target == QLatin1String("locked")) {
        TextField::Options options;
        options.label = QStringLiteral("Type LOCK to confirm");
        m_field = new TextField(options, this);
        body()->addWidget(m_field);
        m_field->input()->setFocus();
    }
}

QCoro::Task<std::optional<QString>> PayrollStatusDialog::confirm(PayrollRunStatus::Move move, QWidget* parent, QString warning) {
    // Not deleted on close: the answer arrives queued, after the dialog has closed.
    QPointer<PayrollStatusDialog> dialog = new PayrollStatusDialog(move, warning, parent);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool confirmed = co_await std::move(asking);
    std::optional<QString> typed;
    // The pointer is null if the dialog was destroyed during the wait, for instance with its
    // parent; that counts as not confirmed. A confirmed move without a field gives an empty
    // string, which callers must tell apart from no value.
    if (dialog && confirmed) {
        typed = dialog->m_field ? dialog->m_field->text() : QString();
    }
    co_return typed;
}

// " lock " is trimmed and upper-cased to LOCK and passes; "LOCKED" and an empty text don't.
bool PayrollStatusDialog::confirmsLock(const QString& typed) {
    return typed.trimmed().toUpper() == QLatin1String("LOCK");
}

}  // namespace zelmo
