/*
 * Turns one PayrollItem into the three parts its SectionCard base takes: a body, a title and a
 * list of header widgets. The work lies in free functions, and the card class adds nothing but the
 * call that joins them. body() stacks the employee's name and role, then groups of rows made by
 * line(), with a divider before each group. Amounts go straight from the item's fields to
 * PayrollAmount::peso(), so a total is displayed independently of the rows above it.
 */
#include "features/payroll/presentation/widgets/payslip_card.h"

#include "core/theme/style_role.h"
#include "core/utils/formatters/fmt.h"
#include "features/payroll/domain/payroll_amount.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// Sets a row's weight: plain keeps the default font, total is bold in the strong font, and net is
// bold in the title font with its amount in the success colour.
enum class LineKind { plain, total, net };

// The start date alone decides: without it the neutral title appears, even if an end date is
// stored.
QString periodTitle(const PayrollItem& item) {
    if (!item.periodStart) {
        return QStringLiteral("Pay period");
    }
    return Fmt::date(item.periodStart) + QStringLiteral(" - ") + Fmt::date(item.periodEnd);
}

// The row is made without a parent; adding it to a column that belongs to a widget hands it over
// to that widget, which then deletes it. Its two labels belong to the row from the start.
QWidget* line(const QString& label, const Money& amount, LineKind kind) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 2, 0, 2);
    auto* name = new PlainLabel(label, row);
    auto* value = new PlainLabel(PayrollAmount::peso(amount), row);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (kind != LineKind::plain) {
        QFont font = kind == LineKind::net ? Typography::title() : Typography::strong();
        // Set after the font is chosen, so that both total and net rows are bold whatever weight
        // the typography gives them.
        font.setBold(true);
        name->setFont(font);
        value->setFont(font);
    }
    if (kind == LineKind::net) {
        Typography::setTextColor(value, AppColors::success());
    }
    // The stretch gives the label all spare width, which pushes the amount to the right edge and
    // lines the amounts up from row to row.
    layout->addWidget(name, 1);
    layout->addWidget(value);
    return row;
}

// A rule between two groups, with room above and below it.
void addDivider(QVBoxLayout* column) {
    auto* rule = new QFrame;
    StyleRoles::apply(rule, StyleRole::Divider);
    column->addSpacing(8);
    column->addWidget(rule);
    column->addSpacing(6);
}

// Parentless like the rows of line(), so it has to be added to a column to get an owner.
PlainLabel* groupLabel(const QString& text) {
    auto* label = new PlainLabel(text);
    label->setFont(Typography::overline());
    Typography::setMuted(label);
    return label;
}

// Builds the content from top to bottom, and the order of the addWidget() calls is the order on
// the payslip. A new pay or deduction field needs its own line() here, placed before the total of
// its group.
QWidget* body(const PayrollItem& item, const QString& fallbackRole) {
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* name = new PlainLabel(item.fullName, content);
    name->setFont(Typography::strong());
    auto* role = new PlainLabel(item.role ? item.role->label() : fallbackRole, content);
    Typography::setMuted(role);
    column->addWidget(name);
    column->addWidget(role);

    addDivider(column);
    column->addWidget(groupLabel(QStringLiteral("EARNINGS")));
    column->addWidget(line(QStringLiteral("Basic Salary"), item.basicPay, LineKind::plain));
    column->addWidget(line(QStringLiteral("Night Differential"), item.nightDifferential, LineKind::plain));
    column->addWidget(line(QStringLiteral("Overtime Pay"), item.overtimePay, LineKind::plain));
    column->addWidget(line(QStringLiteral("Holiday Pay"), item.holidayPay, LineKind::plain));
    column->addWidget(line(QStringLiteral("Performance Bonus / Incentives"), item.bonus, LineKind::plain));
    column->addWidget(line(QStringLiteral("Gross Pay"), item.grossPay, LineKind::total));

    addDivider(column);
    column->addWidget(groupLabel(QStringLiteral("DEDUCTIONS")));
    column->addWidget(line(QStringLiteral("SSS"), item.sssEe, LineKind::plain));
    column->addWidget(line(QStringLiteral("PhilHealth"), item.philhealthEe, LineKind::plain));
    column->addWidget(line(QStringLiteral("Pag-IBIG"), item.pagibigEe, LineKind::plain));
    column->addWidget(line(QStringLiteral("Withholding Tax"), item.withholdingTax, LineKind::plain));
    column->addWidget(line(QStringLiteral("Salary Loans"), item.loanDeductions, LineKind::plain));
    column->addWidget(line(QStringLiteral("Total Deductions"), item.totalDeductions, LineKind::total));

    addDivider(column);
    column->addWidget(line(QStringLiteral("Net Pay"), item.netPay, LineKind::net));
    auto* footnote = new PlainLabel(QStringLiteral("System-generated payslip. If a figure looks wrong, raise it with a super admin "
                                                   "rather than assuming it will correct itself."),
                                    content);
    footnote->setWordWrap(true);
    footnote->setFont(Typography::caption());
    Typography::setMuted(footnote);
    column->addWidget(footnote);
    return content;
}

// The date comes first and the pill last. An item with status "locked" and a payout date gives
// "Paid" plus the date and a success-coloured pill; a status other than "paid" or "locked" gives
// "Payout" plus the date and a warning-coloured pill. Without a payout date the list holds the
// pill alone.
QList<QWidget*> headerExtras(const PayrollItem& item) {
    QList<QWidget*> extras;
    // Only a run that was paid out was paid; before that the period's payout date is a plan.
    const bool settled = item.status == QLatin1String("paid") || item.status == QLatin1String("locked");
    if (item.payoutDate) {
        auto* payout = new PlainLabel((settled ? QStringLiteral("Paid ") : QStringLiteral("Payout ")) + Fmt::date(item.payoutDate));
        payout->setFont(Typography::caption());
        Typography::setMuted(payout);
        extras << payout;
    }
    extras << new AppPill(item.status, settled ? AppColors::success() : AppColors::warning(), {}, true);
    return extras;
}

}  // namespace

// These arguments are evaluated before the base is constructed, so the helpers cannot use the card
// as a parent and take only the item and the fallback role.
PayslipCard::PayslipCard(const PayrollItem& item, const QString& fallbackRole, QWidget* parent)
    : SectionCard(body(item, fallbackRole), QMargins(20, 20, 20, 20), periodTitle(item), headerExtras(item), false, parent) {}

}  // namespace zelmo
