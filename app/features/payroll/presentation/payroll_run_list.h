#pragma once

#include "features/payroll/domain/payroll_run.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace zelmo {

class PayrollTapRow;

// The "Payroll runs" card: one row per run with its period, head count, net total and status, the
// shown run tinted. Clicking a row picks its run.
class PayrollRunList : public QWidget {
    Q_OBJECT
public:
    PayrollRunList(const std::vector<PayrollRun>& runs, const QString& shownId, std::function<void(const QString&)> onPick,
                   QWidget* parent = nullptr);

    // The run's period as "start - end", or `fallback` when it has no start.
    static QString periodTitle(const PayrollRun& run, const QString& fallback);
    // "3 employees  -  net ₱45,500.00".
    static QString summary(const PayrollRun& run);

    const QList<PayrollTapRow*>& rows() const { return m_rows; }

private:
    QList<PayrollTapRow*> m_rows;
};

}  // namespace zelmo
