/*
 * Runs the form in which one payroll line is added, edited or removed. buildForm() makes the
 * fields, each text change recomputes the totals through amounts(), and the provider listeners
 * refill the employee list. save() and remove() mark the dialog busy, start a session job and
 * await it: success accepts the dialog, while failure shows a toast and leaves it open. show()
 * turns the way the dialog ended into an answer. One index ties label, field and amount together
 * across the code.
 */
#include "features/payroll/presentation/payroll_item_dialog.h"

#include "core/errors/app_failure.h"
#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "features/payroll/application/payroll_jobs.h"
#include "features/payroll/application/payroll_providers.h"
#include "features/payroll/domain/payroll_amount.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"

#include "state/async_value.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>


namespace zelmo {
namespace {

constexpr int kWidth = 560;
// Index of the first deduction: 0 to 4 are earnings, 5 to 9 deductions.
constexpr int kEarnings = 5;
// The order must match amountsOf() and amounts(); a label moved alone would put its amount into
// another column.
const char* const kLabels[PayrollItemDialog::kAmounts] = {
    "Basic Salary", "Night Differential", "Overtime Pay", "Holiday Pay", "Performance Bonus / Incentives",
    "SSS",          "PhilHealth",         "Pag-IBIG",     "Withholding Tax", "Salary Loans (if any)",
};

// Lets amounts be typed with thousands separators: " 1,250 " becomes "1250". Commas are dropped
// wherever they stand, without a check of the grouping.
QString withoutCommas(const QString& text) {
    return text.trimmed().remove(QLatin1Char(','));
}

// The stored amounts in the order of the fields, for filling in the form of an existing line.
std::array<Money, PayrollItemDialog::kAmounts> amountsOf(const PayrollItem& item) {
    return {item.basicPay, item.nightDifferential, item.overtimePay, item.holidayPay, item.bonus,
            item.sssEe,    item.philhealthEe,      item.pagibigEe,   item.withholdingTax, item.loanDeductions};
}

PlainLabel* groupLabel(const QString& text) {
    auto* label = new PlainLabel(text);
    label->setFont(Typography::overline());
    Typography::setMuted(label);
    return label;
}

// A total: its label on the left and the amount on the right, returned for updating.
QLabel* addTotal(QVBoxLayout* column, const QString& text, bool bold, bool large) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    auto* label = new PlainLabel(text, row);
    auto* amount = new PlainLabel({}, row);
    amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont labelFont = large ? Typography::title() : Typography::body();
    labelFont.setBold(bold);
    label->setFont(labelFont);
    QFont amountFont = bold ? Typography::title() : Typography::body();
    amountFont.setBold(bold);
    amount->setFont(amountFont);
    layout->addWidget(label, 1);
    layout->addWidget(amount);
    column->addWidget(row);
    return amount;
}

}  // namespace

// An item means editing, none means adding. m_userId is taken from m_item, as the parameter has
// been moved from by then, so m_item must be declared before it.
PayrollItemDialog::PayrollItemDialog(state::ProviderContainer& container, QString runId, std::optional<PayrollItem> item, QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_runId(std::move(runId)),
      m_item(std::move(item)),
      m_userId(m_item ? std::optional<QString>(m_item->userId) : std::nullopt),
      m_save(new BusyButton(QStringLiteral("Save"), AppColors::onColor(), this, container.read(uiClockProvider))),
      m_remove(new QPushButton(QStringLiteral("Remove"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)) {
    setWindowTitle(m_item ? QStringLiteral("Edit ") + m_item->fullName : QStringLiteral("Add employee to payroll"));
    setFixedWidth(kWidth);
    resize(kWidth, 760);
    auto* title = new PlainLabel(windowTitle(), this);
    title->setFont(Typography::title());
    // buildForm() creates the employee box and the total labels, so it must run before the
    // listeners and updateTotals() below.
    auto* scroll = new QuietScrollArea(buildForm(), Qt::Vertical, this);
    m_remove->setVisible(m_item.has_value());
    Typography::setTextColor(m_remove, AppColors::danger());
    StyleRoles::apply(m_remove, StyleRole::Outlined);
    StyleRoles::apply(m_cancel, StyleRole::Outlined);
    auto* actions = new QHBoxLayout;
    actions->addWidget(m_remove);
    actions->addStretch(1);
    actions->addWidget(m_cancel);
    actions->addWidget(m_save);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(scroll, 1);
    column->addLayout(actions);

    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_remove, &QPushButton::clicked, this, [this] { remove(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        // Marks the Cancel button as the cause before reject() ends the dialog; show() uses it to
        // tell Cancel from other ways of closing.
        m_cancelled = true;
        reject();
    });
    m_payable = container.listen(
        payableUsersProvider, [this](const state::AsyncValue<std::vector<PayableUser>>&) { fillEmployees(); }, true);
    // Only a new line needs to know who is already in the run. An existing line cannot change its
    // employee.
    if (!m_item) {
        m_runItems = container.listen(
            payrollItemsProvider(m_runId), [this](const state::AsyncValue<std::vector<PayrollItem>>&) { fillEmployees(); }, true);
    }
    // Filling in the fields triggered no update, so the totals get their first values here.
    updateTotals();
}

// Builds the fields in index order, with headings and totals placed between them, and stores the
// pointers that the other methods read later.
QWidget* PayrollItemDialog::buildForm() {
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 8, 0);
    column->setSpacing(10);
    m_employee = new AppDropdown(QStringLiteral("Employee Name *"), form);
    m_employee->setEnabled(!m_item);
    // An existing item keeps its employee, even one no longer in the list.
    connect(m_employee, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        // Refilling the list of an existing line changes the selection too, and that must not
        // touch the line's employee.
        if (!m_item) {
            m_userId = value.isValid() ? std::optional<QString>(value.toString()) : std::nullopt;
        }
    });
    m_employeeError = new PlainLabel({}, form);
    Typography::setTextColor(m_employeeError, AppColors::danger());
    m_employeeError->hide();
    column->addWidget(m_employee);
    column->addWidget(m_employeeError);

    const std::optional<std::array<Money, kAmounts>> start =
        m_item ? std::optional<std::array<Money, kAmounts>>(amountsOf(*m_item)) : std::nullopt;
    for (int n = 0; n < kAmounts; ++n) {
        if (n == 0 || n == kEarnings) {
            column->addWidget(groupLabel(n == 0 ? QStringLiteral("EARNINGS") : QStringLiteral("DEDUCTIONS")));
        }
        auto* field = new TextField({.label = QString::fromLatin1(kLabels[n]), .hint = QStringLiteral("₱ 0.00"), .leadingIcon = QIcon(),
                                     .hidden = false, .check = &PayrollItemDialog::checkAmount},
                                    form);
        field->input()->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        // A zero amount leaves the field blank so that its hint shows. Nothing is lost, as a blank
        // field reads back as zero.
        if (start && !(*start)[n].isZero()) {
            field->setText((*start)[n].toPlainText());
        }
        // Connected only after the amount is filled in: updateTotals() reads every field and total
        // label, and those do not all exist until this form is finished.
        connect(field->input(), &QLineEdit::textChanged, this, [this] { updateTotals(); });
        m_amounts[n] = field;
        column->addWidget(field);
        // Puts the gross pay under the fifth field, just before the next round adds the deductions
        // heading.
        if (n == kEarnings - 1) {
            m_gross = addTotal(column, QStringLiteral("Gross Pay"), true, false);
        }
    }
    m_deductions = addTotal(column, QStringLiteral("Total Deductions"), false, false);
    auto* rule = new QFrame(form);
    StyleRoles::apply(rule, StyleRole::Divider);
    column->addWidget(rule);
    m_net = addTotal(column, QStringLiteral("Net Pay"), true, true);
    m_negativeNote = new InfoNote(QStringLiteral("Net pay is negative. Check the deductions before saving."),
                                  MaterialIcons::icon(u"warning", AppColors::danger()), AppColors::danger(), form);
    column->addWidget(m_negativeNote);
    return form;
}

// Rebuilds the employee list from the current state of both providers. It runs for a change of
// either, so it assumes no order of arrival; a provider without data counts as an empty list.
void PayrollItemDialog::fillEmployees() {
    const std::vector<PayableUser> users = m_container.read(payableUsersProvider).valueOrNull().value_or(std::vector<PayableUser>{});
    // A new line is for someone not yet in the run: their line is edited from the run's list. While the
    // run's lines are unknown everyone is offered, and the backend refuses a second line.
    QSet<QString> inRun;
    // For an existing line the set stays empty; otherwise the line's own employee, being in the
    // run, would be left out of the list.
    if (!m_item) {
        for (const PayrollItem& item : m_container.read(payrollItemsProvider(m_runId)).valueOrNull().value_or(std::vector<PayrollItem>{})) {
            inRun.insert(item.userId);
        }
    }
    m_employee->clear();
    const QFontMetrics metrics(m_employee->font());
    for (const PayableUser& user : users) {
        if (inRun.contains(user.id)) {
            continue;
        }
        const QString text = user.name + QStringLiteral("   (") + user.role + QLatin1Char(')');
        // Only the shown text is shortened, to 440 pixels; the item's value keeps the full user
        // id, so two names cut to the same text stay distinct.
        m_employee->addItem(metrics.elidedText(text, Qt::ElideRight, kWidth - 120), user.id);
    }
    // A new item starts with nobody picked; an existing one keeps its employee.
    m_employee->combo()->setCurrentIndex(-1);
    if (m_userId) {
        // findData() gives -1 for an employee who is not in the list, which leaves the box blank.
        m_employee->combo()->setCurrentIndex(m_employee->combo()->findData(*m_userId));
    }
    // Drops an employee the refilled list does not offer, so that save() cannot send someone the
    // box does not show. An existing line keeps its employee even with a blank box.
    if (!m_item && m_employee->combo()->currentIndex() < 0) {
        m_userId.reset();
    }
}

// Text that is blank or not yet a number counts as zero, so the totals keep working while the user
// types. save() validates first, so unreadable text does not reach the backend as zero.
Money PayrollItemDialog::valueOf(const QString& text) {
    return PayrollAmount::parse(withoutCommas(text)).value_or(PayrollAmount::zero());
}

// The check behind each amount field: the message to show, or none when the text is acceptable.
std::optional<QString> PayrollItemDialog::checkAmount(const QString& text) {
    const QString plain = withoutCommas(text);
    // Blank is allowed and stands for zero, so only the amounts that apply need typing.
    if (plain.isEmpty()) {
        return std::nullopt;
    }
    const std::optional<Money> amount = PayrollAmount::parse(plain);
    if (!amount) {
        return QStringLiteral("Enter a number.");
    }
    if (amount->isNegative()) {
        return QStringLiteral("Cannot be negative.");
    }
    return std::nullopt;
}

// Reads the fields by index into a struct filled by position: 0 is the basic pay, 5 the first
// deduction, 9 the loans. Changing the order of either side alone would mix up the columns.
PayrollItemAmounts PayrollItemDialog::amounts() const {
    const auto value = [this](int n) { return valueOf(m_amounts[n]->text()); };
    return {value(0), value(1), value(2), value(3), value(4), value(5), value(6), value(7), value(8), value(9)};
}

// Recomputes everything from the fields. With a basic pay of 10,000, overtime of 500 and
// deductions of 11,000, gross is 10,500 and net -500, so the net turns to the danger colour and
// the note appears. The note does not block saving.
void PayrollItemDialog::updateTotals() {
    const PayrollItemAmounts entered = amounts();
    const Money net = entered.netPay();
    m_gross->setText(PayrollAmount::peso(entered.grossPay()));
    m_deductions->setText(PayrollAmount::peso(entered.totalDeductions()));
    m_net->setText(PayrollAmount::peso(net));
    Typography::setTextColor(m_net, net.isNegative() ? AppColors::danger() : AppColors::success());
    m_negativeNote->setVisible(net.isNegative());
}

// Validates, runs the save job and closes the dialog only if the job succeeded.
QCoro::Task<> PayrollItemDialog::save() {
    // A second call while a job is awaited would start the same save twice.
    if (m_busy) {
        co_return;
    }
    bool valid = true;
    for (TextField* field : m_amounts) {
        // validate() stands first so that it runs for every field; the other way round, && would
        // skip the fields after the first bad one and their messages would not show.
        valid = field->validate() && valid;
    }
    m_employeeError->setText(QStringLiteral("Pick an employee."));
    // Set on every attempt, so the message also disappears once an employee has been picked.
    m_employeeError->setVisible(!m_userId);
    if (!valid || !m_userId) {
        co_return;
    }
    setBusy(true);
    try {
        // Without an item id the job is given a new line, with one the line to change. The amounts
        // are read here, after validation.
        const auto job = startSessionJob<PayrollItemSave>(m_container, ActionReporter(this),
                                                          m_item ? std::optional<QString>(m_item->id) : std::nullopt, m_runId,
                                                          *m_userId, amounts());
        // The wait is tied to the dialog, which may be destroyed before the job has answered.
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        // Must be caught ahead of the general handler, which uses the dialog for its toast and
        // buttons; here the dialog no longer exists.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
        // The dialog stays open with everything typed still in it, so the user can correct it or
        // try again.
        setBusy(false);
        co_return;
    }
    setBusy(false);
    accept();
}

// Follows the same path as save(), without looking at the form: what is typed has no effect on a
// removal.
QCoro::Task<> PayrollItemDialog::remove() {
    // A new line has nothing stored to remove; the test also guards the use of m_item below.
    if (m_busy || !m_item) {
        co_return;
    }
    setBusy(true);
    try {
        const auto job = startSessionJob<PayrollItemDelete>(m_container, ActionReporter(this), m_item->id, m_runId);
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        // Passed on for the same reason as in save(): nothing of the dialog may be touched any
        // more.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
        setBusy(false);
        co_return;
    }
    setBusy(false);
    // Removing ends the dialog as accepted, so show() answers true for it just as for a save.
    accept();
}

// m_busy stops save() and remove() from starting while either is waiting, and the buttons show
// that state. Each path that leaves the dialog open has to call this with false, or the buttons
// stay disabled.
void PayrollItemDialog::setBusy(bool busy) {
    m_busy = busy;
    m_save->setBusy(busy);
    m_remove->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
}

// Answers true after a save or a removal, false after the Cancel button, and none for any other
// end, such as the Escape key.
QCoro::Task<std::optional<bool>> PayrollItemDialog::show(QWidget* parent, state::ProviderContainer& container, QString runId,
                                                         std::optional<PayrollItem> item) {
    // Deleted here once finished, not on close: a dialog deleted on close is gone before the queued
    // "finished" reaches this coroutine, which would then never resume.
    QPointer<PayrollItemDialog> dialog(new PayrollItemDialog(container, std::move(runId), std::move(item), parent));
    // open() returns at once, so the end of the dialog has to be awaited below.
    dialog->open();
    auto finishing = deletedAfter(dialog, dialogEnd(dialog.data()));
    const std::optional<int> result = co_await std::move(finishing);
    // The pointer is tested first because the dialog may have been destroyed during the wait; that
    // does not count as Cancel.
    const bool cancelled = dialog && dialog->cancelled();
    if (result && *result == QDialog::Accepted) {
        co_return true;
    }
    if (cancelled) {
        co_return false;
    }
    co_return std::nullopt;
}

}  // namespace zelmo
