/*
 * Builds the card that lists the payroll runs and the texts its rows show. The rows are made once,
 * in the constructor, from the runs passed in; a changed list or another shown run needs a new
 * widget. The run detail card also uses periodTitle for its heading, with a fallback of its own.
 */
#include "features/payroll/presentation/payroll_run_list.h"

#include "core/utils/formatters/fmt.h"
#include "features/payroll/domain/payroll_amount.h"
#include "features/payroll/presentation/payroll_run_status.h"
#include "features/payroll/presentation/payroll_tap_row.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/divider_line.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/typography.h"

#include <QVBoxLayout>

namespace zelmo {

// Keeps the order of `runs`. If `shownId` matches no run, no row is marked as shown.
PayrollRunList::PayrollRunList(const std::vector<PayrollRun>& runs, const QString& shownId,
                               std::function<void(const QString&)> onPick, QWidget* parent)
    : QWidget(parent) {
    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const PayrollRun& run : runs) {
        // An empty m_rows marks the first run, so dividers fall only between rows.
        if (!m_rows.isEmpty()) {
            column->addWidget(new DividerLine);
        }
        auto* text = new QWidget;
        auto* lines = new QVBoxLayout(text);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(2);
        auto* title = new ElidedLabel(periodTitle(run, QStringLiteral("Period")));
        title->setFont(Typography::strong());
        auto* subtitle = new ElidedLabel(summary(run));
        subtitle->setFont(Typography::caption());
        Typography::setMuted(subtitle);
        lines->addWidget(title);
        lines->addWidget(subtitle);
        // The id and the callback are copied into the handler, since `runs` is only borrowed for
        // the constructor while clicks come later. `onPick` must hold a function, as it is called
        // without a check.
        auto* row = new PayrollTapRow(text, {PayrollRunStatus::pill(run.status)}, [onPick, id = run.id] { onPick(id); },
                                      run.id == shownId);
        m_rows.append(row);
        column->addWidget(row);
    }
    column->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SectionCard(list, QMargins(4, 4, 4, 4), QStringLiteral("Payroll runs"), {}, true));
}

// The start date alone decides between the range and the fallback.
QString PayrollRunList::periodTitle(const PayrollRun& run, const QString& fallback) {
    if (!run.periodStart) {
        return fallback;
    }
    return Fmt::date(run.periodStart) + QStringLiteral(" - ") + Fmt::date(run.periodEnd);
}

// Only a count of exactly 1 drops the plural: 1 gives "1 employee", 0 gives "0 employees".
QString PayrollRunList::summary(const PayrollRun& run) {
    return QString::number(run.employeeCount) + QStringLiteral(" employee") +
           (run.employeeCount == 1 ? QString() : QStringLiteral("s")) + QStringLiteral("  -  net ") +
           PayrollAmount::peso(run.totalNet);
}

}  // namespace zelmo
