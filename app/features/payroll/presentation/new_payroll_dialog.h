#pragma once

#include "features/payroll/domain/pay_period_option.h"
#include "features/payroll/domain/payroll_run.h"
#include "shared/widgets/action_dialog.h"

#include <QCoroTask>
#include <QString>

#include <map>
#include <optional>
#include <vector>

class QCheckBox;
class QPushButton;

namespace zelmo {

class AppDropdown;

// Picks the pay period of a new payroll run, the first one preselected; "Cancel" and "Create". A
// period that already has a run says so and offers to open that run instead; a second run of it is
// created only once the user ticks that they mean it.
class NewPayrollDialog : public ActionDialog {
    Q_OBJECT
public:
    // What the user chose: a new run of a period, or the run a period already has.
    struct Choice {
        enum class Action { create, open };
        Action action;
        QString id;  // the period's id to create, the run's id to open

        bool operator==(const Choice&) const = default;
    };

    // `runs` newest first, as the run list shows them.
    NewPayrollDialog(const std::vector<PayPeriodOption>& periods, const std::vector<PayrollRun>& runs, QWidget* parent = nullptr);

    // Shows the dialog over `parent` and disposes of it: the choice, or none when it was cancelled.
    static QCoro::Task<std::optional<Choice>> choose(std::vector<PayPeriodOption> periods, std::vector<PayrollRun> runs,
                                                     QWidget* parent);
    // A period as the list shows it: its dates and its payout date.
    static QString periodText(const PayPeriodOption& period);

    AppDropdown* period() const { return m_period; }
    // Shown while the chosen period already has a run.
    QWidget* existingRunNotice() const { return m_existing; }
    QPushButton* openExistingButton() const { return m_openExisting; }
    QCheckBox* secondRunBox() const { return m_secondRun; }
    std::optional<Choice> choice() const;

private:
    std::optional<QString> existingRun() const;
    void showExistingRun();

    AppDropdown* m_period;
    QWidget* m_existing;
    QPushButton* m_openExisting;
    QCheckBox* m_secondRun;
    // The newest run of each period that has one.
    std::map<QString, QString> m_runOfPeriod;
    bool m_opening = false;
};

}  // namespace zelmo
