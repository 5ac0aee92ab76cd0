#pragma once

#include "features/telnyx_settings/domain/billing_entry.h"
#include "features/telnyx_settings/domain/telnyx_balance.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QDialog>

#include <vector>

class QPushButton;
class QVBoxLayout;

namespace zelmo {

class BusyButton;
class TextField;

// The account's balance, credit limit and billing history as they were when it opened, with the ways
// into the provider's billing portal (payments never pass through this application). Compact when
// the window is narrower than 600.
class BalanceDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kCompactBelow = 600;
    static constexpr double kMinimumAmount = 5;
    // Charges shown at first, and added by each "Show more".
    static constexpr int kHistoryPage = 150;

    BalanceDialog(state::ProviderContainer& container, TelnyxBalance balance, std::vector<BillingEntry> history,
                  QWidget* parent);

    bool isCompact() const { return m_compact; }
    TextField* amountField() const { return m_amount; }
    BusyButton* addButton() const { return m_add; }
    QPushButton* changeButton() const { return m_change; }
    QPushButton* historyButton() const { return m_history; }
    QPushButton* closeButton() const { return m_close; }
    // "Show more (N not shown)", hidden once every charge is shown.
    QPushButton* moreHistoryButton() const { return m_moreHistory; }
    // Adds the next page of charges to the list.
    void showMoreHistory();

    // Opens the portal's payment page once the amount is at least $5.00.
    QCoro::Task<> _openBilling();
    // Asks first, then opens the portal's payment history.
    QCoro::Task<> _openPaymentHistory();

private:
    QWidget* _balanceRow(const QString& label, const QString& value);
    QWidget* historyList(const std::vector<BillingEntry>& history);
    void setOpening(bool opening);

    state::ProviderContainer& m_container;
    bool m_compact;
    TextField* m_amount = nullptr;
    BusyButton* m_add = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_history = nullptr;
    QPushButton* m_close = nullptr;
    std::vector<BillingEntry> m_historyEntries;
    std::size_t m_historyShown = 0;
    QVBoxLayout* m_historyRows = nullptr;
    QPushButton* m_moreHistory = nullptr;
};

}  // namespace zelmo
