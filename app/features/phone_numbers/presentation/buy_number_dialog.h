#pragma once

#include "features/phone_numbers/domain/available_number.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QDialog>

#include <optional>
#include <vector>

class QPushButton;

namespace zelmo {

class AppDropdown;
class BusyButton;
class TextField;

// Searches the provider's inventory (searching is free) and buys one of the results. Each opening
// starts with empty fields, the type "local" and no results.
class BuyNumberDialog : public QDialog {
    Q_OBJECT
public:
    BuyNumberDialog(state::ProviderContainer& container, QWidget* parent = nullptr);

    // Opens the dialog over `context`; true when a number was bought.
    static QCoro::Task<bool> show(QWidget* context, state::ProviderContainer& container);

    TextField* areaCodeField() const { return m_areaCode; }
    TextField* cityField() const { return m_city; }
    AppDropdown* typePicker() const { return m_type; }
    BusyButton* searchButton() const { return m_search; }
    QPushButton* closeButton() const { return m_close; }
    // The "Buy" buttons of the results, in order.
    QList<QPushButton*> buyButtons() const { return m_buyButtons; }
    const std::optional<std::vector<AvailableNumber>>& results() const { return m_results; }
    bool isSearching() const { return m_searching; }
    bool isBuying() const { return m_buying; }

    QCoro::Task<> _search();
    QCoro::Task<> _buy(AvailableNumber number);

private:
    QWidget* _resultsList();
    void rebuild();

    state::ProviderContainer& m_container;
    TextField* m_areaCode;
    TextField* m_city;
    AppDropdown* m_type;
    BusyButton* m_search;
    QPushButton* m_close;
    QWidget* m_slot;
    QWidget* m_content = nullptr;
    QList<QPushButton*> m_buyButtons;
    std::optional<std::vector<AvailableNumber>> m_results;
    QString m_numberType = QStringLiteral("local");
    bool m_searching = false;
    bool m_buying = false;
};

}  // namespace zelmo
