#pragma once

#include "features/payroll/presentation/payroll_run_status.h"
#include "shared/widgets/action_dialog.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zelmo {

class PlainLabel;
class TextField;

// Asks before a payroll run changes status: what the move means and, for locking, a field where the
// user types LOCK. The buttons are "Cancel" and the move's own label.
class PayrollStatusDialog : public ActionDialog {
    Q_OBJECT
public:
    // `warning`, when not empty, stands out under the explanation.
    PayrollStatusDialog(const PayrollRunStatus::Move& move, const QString& warning = {}, QWidget* parent = nullptr);

    // Shows the dialog over `parent` and disposes of it: the typed confirmation (empty without a
    // field) when the move was confirmed, none otherwise.
    static QCoro::Task<std::optional<QString>> confirm(PayrollRunStatus::Move move, QWidget* parent, QString warning = {});
    // Whether a typed confirmation allows locking: "lock" in any case, spaces around it ignored.
    static bool confirmsLock(const QString& typed);

    // Only for a move to "locked".
    TextField* confirmField() const { return m_field; }
    // Only with a warning.
    PlainLabel* warningLabel() const { return m_warning; }

private:
    TextField* m_field = nullptr;
    PlainLabel* m_warning = nullptr;
};

}  // namespace zelmo
