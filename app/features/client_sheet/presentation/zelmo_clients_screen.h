#pragma once

#include "features/client_sheet/domain/zelmo_year.h"

#include "shared/widgets/shown_result.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QWidget>

#include <vector>

class QLineEdit;
class QPushButton;

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class ReloadFailureLine;
class ZelmoSheetDayList;
class ZelmoSheetMonthBand;

// "/zelmo-clients": the master sheet of booked clients, picked by year and month in a band, by day in
// a list at the left, with the day's rows in the grid. The day search narrows the grid's rows as it
// is typed; "Find across all days" searches the whole sheet.
class ZelmoClientsScreen : public QWidget {
    Q_OBJECT
public:
    ZelmoClientsScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    QLineEdit* daySearch() const { return m_daySearch; }
    QPushButton* findButton() const { return m_find; }
    // What the body shows now: the placeholder, the failure, "No years yet" or the sheet.
    QWidget* content() const { return m_content; }
    // The thin line over the sheet while reading the years again failed.
    const ReloadFailureLine* reloadFailureLine() const { return m_failureLine; }
    // The sheet's parts while years are listed; null otherwise.
    ZelmoSheetMonthBand* monthBand() const { return m_band; }
    ZelmoSheetDayList* dayList() const { return m_dayList; }
    // Right of the day list: the grid while a day is open, else "Pick a day".
    QWidget* dayContent() const { return m_dayContent; }

    // Opens the search across all days and completes when it closes; a found row opens its day.
    QCoro::Task<> _globalSearch();

private:
    void showContent();
    QWidget* sheet(const std::vector<ZelmoYear>& years);
    void showDay();

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    state::AsyncValue<std::vector<ZelmoYear>> m_years;
    ShownResult<std::vector<ZelmoYear>> m_shownYears;
    QLineEdit* m_daySearch;
    QPushButton* m_find;
    ReloadFailureLine* m_failureLine;
    QWidget* m_slot;
    QWidget* m_content = nullptr;
    ZelmoSheetMonthBand* m_band = nullptr;
    ZelmoSheetDayList* m_dayList = nullptr;
    QWidget* m_daySlot = nullptr;
    QWidget* m_dayContent = nullptr;
    state::ProviderSubscription m_yearsSubscription;
    state::ProviderSubscription m_profileSubscription;
    state::ProviderSubscription m_daySubscription;
};

}  // namespace zelmo
