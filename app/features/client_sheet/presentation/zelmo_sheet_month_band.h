#pragma once

#include "features/client_sheet/domain/zelmo_month.h"
#include "features/client_sheet/domain/zelmo_year.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QFrame>

#include <optional>
#include <vector>

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AppDropdown;
class ZelmoSheetMonthTab;

// The band over the sheet: the year picker, then the shown year's months as tabs. Supervisors also
// get the buttons that add a year and a month.
class ZelmoSheetMonthBand : public QFrame {
    Q_OBJECT
public:
    ZelmoSheetMonthBand(state::ProviderContainer& container, std::vector<ZelmoYear> years, QWidget* parent = nullptr);

    AppDropdown* yearPicker() const { return m_yearPicker; }
    std::vector<ZelmoSheetMonthTab*> tabs() const;
    // What stands right of the divider now: a placeholder, a failure, "No months" or the tabs.
    QWidget* months() const { return m_months; }

private:
    void showMonths();
    QWidget* tabLine(const std::vector<ZelmoMonth>& months, const QString& yearId, bool canAdd);
    QWidget* addMonthButton(const QString& label, const QString& yearId);

    state::ProviderContainer& m_container;
    std::vector<ZelmoYear> m_years;
    state::AsyncValue<std::vector<ZelmoMonth>> m_monthList;
    AppDropdown* m_yearPicker;
    QWidget* m_monthsSlot;
    QWidget* m_months = nullptr;
    state::ProviderSubscription m_monthsSubscription;
    state::ProviderSubscription m_pickedSubscription;
    state::ProviderSubscription m_yearSubscription;
};

}  // namespace zelmo
